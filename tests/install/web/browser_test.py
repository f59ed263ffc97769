#!/usr/bin/python3
"""The web page (web/) in headless Chromium, driven through its DevTools
protocol: every panel at fixed inputs must show, byte for byte, the pixels
the native core gives for the same inputs (tubefx_web_reference, built from
the same recipe.cpp), the console must stay free of errors, the pictures
must be on screen at twice their size and sharp, and without WebAssembly
the page must say so.  A screenshot of each panel goes to
BUILD/screenshots/.

    browser_test.py BUILD                  the tests
    browser_test.py BUILD --speed SESSIONS the time per call table

BUILD is the preset web's build directory (build-web/).
"""

import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

import websocket

W, H = 320, 200


# ---- the page's server and the browser ---------------------------------------

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm'}

    def log_message(self, *args):
        pass


def serve(directory):
    """Serves directory on a free port of 127.0.0.1; returns the server."""
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    """Headless Chromium and one page of it, spoken to over its DevTools
    protocol.  Events (console, exceptions, log entries) are kept in
    self.events."""

    def __init__(self, profile, width, height, cpu=None):
        command = ['chromium', '--headless=new', '--remote-debugging-port=0', '--user-data-dir=' + profile,
                   '--no-first-run', '--no-default-browser-check', '--hide-scrollbars', '--mute-audio',
                   '--window-size=%d,%d' % (width, height), 'about:blank']
        if os.geteuid() == 0:
            command.insert(1, '--no-sandbox')
        if cpu is not None:
            command = ['taskset', '-c', str(cpu)] + command
        self.log = open(os.path.join(profile, 'chromium.log'), 'wb')
        self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        port_file = os.path.join(profile, 'DevToolsActivePort')
        deadline = time.time() + 30
        while not os.path.exists(port_file) or not open(port_file).read().strip():
            if self.process.poll() is not None or time.time() > deadline:
                raise RuntimeError('chromium did not start (see %s)' % self.log.name)
            time.sleep(0.1)
        port = int(open(port_file).read().split()[0])
        url = None
        while url is None:
            targets = json.load(urllib.request.urlopen('http://127.0.0.1:%d/json/list' % port, timeout=10))
            url = next((t['webSocketDebuggerUrl'] for t in targets if t['type'] == 'page'), None)
            if url is None:
                if time.time() > deadline:
                    raise RuntimeError('chromium has no page')
                time.sleep(0.1)
        self.ws = websocket.create_connection(url, timeout=120, suppress_origin=True)
        self.next_id = 0
        self.events = []
        for domain in ('Runtime', 'Log', 'Page'):
            self.call(domain + '.enable')
        self.call('Emulation.setDeviceMetricsOverride',
                  width=width, height=height, deviceScaleFactor=1, mobile=False)

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get('id') == self.next_id:
                if 'error' in message:
                    raise RuntimeError('%s: %s' % (method, message['error'].get('message')))
                return message['result']
            if 'method' in message:
                self.events.append(message)

    def evaluate(self, expression):
        """The value of a JavaScript expression (promises awaited)."""
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in result:
            details = result['exceptionDetails']
            text = details.get('exception', {}).get('description') or details.get('text')
            raise RuntimeError('page: ' + str(text))
        return result['result'].get('value')

    def wait_for(self, expression, seconds):
        deadline = time.time() + seconds
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.time() > deadline:
                return value
            time.sleep(0.05)

    def close(self):
        try:
            self.call('Browser.close')
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, 9)
            self.process.wait()
        self.log.close()


def console_errors(events):
    """The errors among the protocol's events, one line each."""
    errors = []
    for e in events:
        method, p = e['method'], e.get('params', {})
        if method == 'Runtime.consoleAPICalled' and p.get('type') in ('error', 'assert'):
            errors.append('console.%s: %s' % (p['type'], ' '.join(
                str(a.get('value', a.get('description', ''))) for a in p.get('args', []))))
        elif method == 'Runtime.exceptionThrown':
            d = p.get('exceptionDetails', {})
            errors.append('exception: %s' % (d.get('exception', {}).get('description') or d.get('text')))
        elif method == 'Log.entryAdded' and p.get('entry', {}).get('level') == 'error':
            entry = p['entry']
            errors.append('log (%s): %s %s' % (entry.get('source'), entry.get('text'), entry.get('url', '')))
    return errors


# ---- pixels ------------------------------------------------------------------

def canvas_rgba(browser, panel):
    """The panel's canvas, read back with getImageData: 320x200 RGBA."""
    data = browser.evaluate('''(() => {
        const c = document.querySelector('#panel-%s canvas');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return [c.width, c.height, btoa(s)];
    })()''' % panel)
    if data[0] != W or data[1] != H:
        raise RuntimeError('the canvas is %dx%d, not %dx%d' % (data[0], data[1], W, H))
    return base64.b64decode(data[2])


def widened(raw, depth):
    """RGBA of the core's pixels, widened here from their own definition:
    5-6-5 by bit replication, 8-8-8 as it is, alpha 255."""
    out = bytearray(W * H * 4)
    if depth == 16:
        for i, (p,) in enumerate(struct.iter_unpack('<H', raw)):
            r, g, b = p >> 11, p >> 5 & 63, p & 31
            out[4 * i:4 * i + 4] = bytes((r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2, 255))
    else:
        for i, (p,) in enumerate(struct.iter_unpack('<I', raw)):
            out[4 * i:4 * i + 4] = bytes((p >> 16 & 255, p >> 8 & 255, p & 255, 255))
    return bytes(out)


def first_difference(got, want, names=('page', 'native')):
    """'' when equal, else where and how the two RGBA pictures differ."""
    if got == want:
        return ''
    if len(got) != len(want):
        return 'sizes differ: %d and %d bytes' % (len(got), len(want))
    diff = [i // 4 for i in range(0, len(got), 4) if got[i:i + 4] != want[i:i + 4]]
    i = diff[0]
    return '%d pixels differ; the first at (%d, %d): %s %s, %s %s' % (
        len(diff), i % W, i // W, names[0], got[4 * i:4 * i + 4].hex(), names[1], want[4 * i:4 * i + 4].hex())


def decode_png(data):
    """Width, height, channels and pixel bytes of an 8-bit RGB or RGBA PNG
    (Chromium's screenshots)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    at, idat = 8, b''
    while at < len(data):
        n, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b'IHDR':
            w, h, bits, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert bits == 8 and colour in (2, 6) and interlace == 0, 'unexpected PNG format'
        elif kind == b'IDAT':
            idat += body
        at += 12 + n
    channels = 3 if colour == 2 else 4
    stride = w * channels
    raw = zlib.decompress(idat)
    out = bytearray(h * stride)
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(channels, stride):
                row[i] = (row[i] + row[i - channels]) & 255
        elif f == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, prev))
        elif f == 3:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                row[i] = (row[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b, c = prev[i], prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = row
        prev = row
    return w, h, channels, bytes(out)


# ---- the cases -----------------------------------------------------------------

def points(*xy):
    return [list(p) for p in xy]


# Each case: a panel and its steps, run on the page and, as arguments, by
# tubefx_web_reference.  ('set', input, value), ('defaults',), ('reset',),
# ('frame',), ('stroke', points) through tubefx_test.stroke (points in
# picture pixels, multiples of 1/64 so that the page's mapping to the
# canvas and back is exact), ('mouse', points) and ('touch', points)
# through the browser's input (the native program gets the points the page
# received).  Every case starts from the defaults and ends with a frame.
def rgb(r, g, b):
    return [('set', 'red', r), ('set', 'green', g), ('set', 'blue', b)]


CASES = [
    ('trail16', [('set', 'speed', 5), ('reset',)] + [('frame',)] * 12),
    ('trail16', [('set', 'speed', 1), ('reset',)] + [('frame',)] * 3),
    ('trail16', [('set', 'speed', 8), ('reset',)]),
]
for weights, panel in (((0, 1, 17, 30, 31), 'mix16'), ((0, 1, 77, 128, 254, 255), 'mix32')):
    CASES += [(panel, [('set', 'weight', w)]) for w in weights]
for depth in (16, 32):
    CASES += [('tint%d' % depth, [('set', 'level', level)] + rgb(*colour)) for level, colour in
              ((0, (255, 255, 255)), (7, (255, 0, 0)), (8, (0, 255, 0)), (131, (13, 200, 77)),
               (247, (0, 0, 255)), (255, (255, 128, 1)))]
    CASES += [('smear%d' % depth, [('set', 'level', level)]) for level in (0, 1, 100, 200, 254, 255)]
    CASES += [('corner_fade%d' % depth, [('set', 'top_left', c[0]), ('set', 'top_right', c[1]),
                                         ('set', 'bottom_right', c[2]), ('set', 'bottom_left', c[3])])
              for c in ((0, 0, 0, 0), (256, 256, 256, 256), (0, 256, 128, 64), (256, 0, 256, 0), (13, 77, 201, 255))]
    CASES += [('rotozoom%d' % depth, [('set', 'angle', a), ('set', 'zoom', z)]) for a, z in
              ((0, 100), (37, 61), (90, 25), (300, 400), (123, 187), (359, 100))]
    CASES += [
        ('splat%d' % depth, rgb(255, 180, 40) + [('reset',)]),
        ('splat%d' % depth, rgb(30, 250, 90) + [('reset',), ('stroke', points(
            (10.5, 12.25), (60.75, 40.5), (100.015625, 150.25), (318.5, 198.75))), ('stroke', points(
            (-5, 100), (330, 100)))]),
        ('splat%d' % depth, rgb(200, 40, 255) + [('reset',), ('mouse', points(
            (20, 20), (80.5, 35.25), (150, 120), (260.75, 170.5), (300, 30)))]),
        ('line%d' % depth, rgb(120, 255, 160) + [('reset',)]),
        ('line%d' % depth, rgb(255, 60, 60) + [('reset',), ('stroke', points(
            (0.25, 0.5), (319.75, 199.5), (319.75, 0.125), (0, 199), (160, 100), (160.5, 100.25)))]),
        ('line%d' % depth, rgb(90, 140, 255) + [('reset',), ('touch', points(
            (30, 170), (90.5, 20.25), (170, 150), (250.75, 30.5), (310, 180)))]),
    ]


def to_native(step, trace):
    kind = step[0]
    if kind == 'set':
        return ['%s=%d' % (step[1], step[2])]
    if kind in ('defaults', 'reset', 'frame'):
        return [kind]
    if kind == 'stroke':
        return ['stroke=' + ';'.join('%r,%r' % (float(x), float(y)) for x, y in step[1])]
    # mouse and touch: the strokes the page received, from its trace.
    strokes, current = [], None
    for event in trace:
        if event[0] == 'down':
            current = [event[1:]]
        elif event[0] == 'move' and current is not None:
            current.append(event[1:])
        elif event[0] == 'up' and current is not None:
            strokes.append(current)
            current = None
    return ['stroke=' + ';'.join('%r,%r' % (x, y) for x, y in s) for s in strokes]


def input_stroke(browser, panel, kind, pts):
    """Sends a stroke through the browser's input, as the mouse's left button
    or one finger, at points in picture pixels; returns the page's new
    trace entries."""
    before = len(browser.evaluate('tubefx_test.trace(%s)' % json.dumps(panel)))
    rect = browser.evaluate('''(() => {
        const c = document.querySelector('#panel-%s canvas');
        c.scrollIntoView({block: 'center'});
        const r = c.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
    })()''' % panel)
    at = [(rect[0] + x * rect[2] / W, rect[1] + y * rect[3] / H) for x, y in pts]
    if kind == 'mouse':
        browser.call('Input.dispatchMouseEvent', type='mousePressed', x=at[0][0], y=at[0][1], button='left',
                     buttons=1, clickCount=1)
        for x, y in at[1:]:
            browser.call('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y, button='left', buttons=1)
        browser.call('Input.dispatchMouseEvent', type='mouseReleased', x=at[-1][0], y=at[-1][1], button='left',
                     buttons=0, clickCount=1)
    else:
        browser.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': at[0][0], 'y': at[0][1]}])
        for x, y in at[1:]:
            browser.call('Input.dispatchTouchEvent', type='touchMove', touchPoints=[{'x': x, 'y': y}])
        browser.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])
    # The events reach the page's handlers by the next frame.
    browser.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))')
    trace = browser.evaluate('tubefx_test.trace(%s)' % json.dumps(panel))[before:]
    # Each sent point must have arrived where it was sent, within a pixel.
    got = [e[1:] for e in trace if e[0] != 'up']
    for x, y in pts:
        if not any(abs(gx - x) <= 1 and abs(gy - y) <= 1 for gx, gy in got):
            raise RuntimeError('%s stroke: no pen event near (%g, %g); the page got %s' % (kind, x, y, got))
    if not trace or trace[0][0] != 'down' or trace[-1][0] != 'up':
        raise RuntimeError('%s stroke: the page got %s' % (kind, trace))
    return trace


def run_case(browser, reference, texture, scratch, index, panel, steps, depth):
    """'' when the page's canvas equals the native picture, else why not."""
    browser.evaluate('tubefx_test.defaults(%s)' % json.dumps(panel))
    native = ['defaults']
    page_steps = []

    def flush():
        if page_steps:
            browser.evaluate('''((t, p, steps) => {
                for (const [op, ...a] of steps) {
                    if (op === 'set') {
                        const v = t.set(p, a[0], a[1]);
                        if (v !== a[1]) throw new Error(p + ': ' + a[0] + ' took ' + v + ', not ' + a[1]);
                    } else if (op === 'stroke') t.stroke(p, a[0]);
                    else t[op](p);
                }
            })(tubefx_test, %s, %s)''' % (json.dumps(panel), json.dumps(page_steps)))
            page_steps.clear()

    for step in list(steps) + [('frame',)]:
        if step[0] in ('mouse', 'touch'):
            flush()
            native += to_native(step, input_stroke(browser, panel, step[0], step[1]))
        else:
            page_steps.append(list(step))
            native += to_native(step, None)
    flush()
    got = canvas_rgba(browser, panel)

    out = os.path.join(scratch, 'case%d' % index)
    run = subprocess.run([reference, 'frame', texture, out, panel] + native, capture_output=True, text=True)
    if run.returncode != 0:
        return 'tubefx_web_reference failed: ' + run.stderr.strip()
    want = open(out + '.rgba', 'rb').read()
    raw = open(out + '.raw', 'rb').read()
    if widened(raw, depth) != want:
        return 'the native RGBA is not the native pixels widened: ' + first_difference(
            want, widened(raw, depth), ('RGBA', 'widened'))
    return first_difference(got, want)


# ---- the run -------------------------------------------------------------------

class Results:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, name, why):
        if why:
            self.failed += 1
            print('FAIL %s: %s' % (name, why), flush=True)
        else:
            self.passed += 1
            print('PASS %s' % name, flush=True)


def screenshot(browser, selector, path):
    """A screenshot of one element (page coordinates, 1:1); its PNG bytes."""
    box = browser.evaluate('''(() => {
        const r = document.querySelector(%s).getBoundingClientRect();
        return [r.left + scrollX, r.top + scrollY, r.width, r.height];
    })()''' % json.dumps(selector))
    shot = browser.call('Page.captureScreenshot', format='png', captureBeyondViewport=True,
                        clip={'x': box[0], 'y': box[1], 'width': box[2], 'height': box[3], 'scale': 1})
    data = base64.b64decode(shot['data'])
    with open(path, 'wb') as f:
        f.write(data)
    return data


def sharp_check(browser, panel, shots):
    """'' when the canvas shows on screen as 640x400, each of its pixels a
    2x2 block of its own colour, else why not."""
    pixels = canvas_rgba(browser, panel)
    w, h, channels, shown = decode_png(screenshot(browser, '#panel-%s canvas' % panel,
                                                  os.path.join(shots, 'canvas-%s.png' % panel)))
    if (w, h) != (2 * W, 2 * H):
        return 'shown at %dx%d, not %dx%d' % (w, h, 2 * W, 2 * H)
    for y in range(2 * H):
        for x in range(2 * W):
            s = shown[(y * w + x) * channels:(y * w + x) * channels + 3]
            p = pixels[((y // 2) * W + x // 2) * 4:((y // 2) * W + x // 2) * 4 + 3]
            if s != p:
                return 'screen pixel (%d, %d) is %s, the canvas pixel (%d, %d) %s' % (
                    x, y, s.hex(), x // 2, y // 2, p.hex())
    return ''


def run_tests(build, reference, texture, page_url, profile, scratch):
    results = Results()
    shots = os.path.join(build, 'screenshots')
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    browser = Browser(profile, 1440, 1000)
    try:
        browser.call('Page.navigate', url=page_url)
        state = browser.wait_for('window.tubefx_test && (tubefx_test.ready || tubefx_test.failed)', 60)
        failed = browser.evaluate('window.tubefx_test && tubefx_test.failed')
        results.check('the page starts', '' if state is True else 'it did not: %r' % (failed or state))
        if state is not True:
            return results

        panels = browser.evaluate('tubefx_test.panels()')
        want_panels = sorted(set(c[0] for c in CASES))
        results.check('the page has every panel', '' if sorted(panels) == want_panels else
                      'it has %s, the cases cover %s' % (panels, want_panels))

        # Running: every panel shows a time per call, the trail moves, and
        # the canvases are 640x400 on screen, pixelated.
        times = browser.wait_for('''(() => {
            const t = tubefx_test.times();
            return Object.values(t).every((v) => v !== null) && t;
        })()''', 60)
        shown = browser.evaluate('''[...document.querySelectorAll('.panel')].map((p) =>
            [p.dataset.panel, p.querySelector('.time b').textContent])''')
        results.check('every panel shows its time per call', '' if times and all(
            text.endswith(('µs', 'ms')) for _, text in shown) else 'times %s, shown %s' % (times, shown))
        first = canvas_rgba(browser, 'trail16')
        time.sleep(0.3)
        results.check('the trail moves while the page runs', '' if canvas_rgba(browser, 'trail16') != first else
                      'its canvas did not change in 0.3 s')
        styles = browser.evaluate('''[...document.querySelectorAll('.panel canvas')].map((c) => {
            const r = c.getBoundingClientRect();
            return [c.parentNode.dataset.panel, r.width, r.height, getComputedStyle(c).imageRendering];
        })''')
        bad = [s for s in styles if s[1:] != [2 * W, 2 * H, 'pixelated']]
        results.check('every canvas is shown at 640x400, pixelated', '' if not bad else 'not so: %s' % bad)
        browser.evaluate('tubefx_test.stop()')

        for index, (panel, steps) in enumerate(CASES):
            depth = 16 if panel.endswith('16') else 32
            label = '%s %s' % (panel, ' '.join(
                '%s=%s' % (s[1], s[2]) if s[0] == 'set' else s[0] for s in steps if s[0] != 'frame'))
            frames = sum(1 for s in steps if s[0] == 'frame')
            if frames:
                label += ' frames=%d' % frames
            try:
                why = run_case(browser, reference, texture, scratch, index, panel, steps, depth)
            except RuntimeError as e:
                why = str(e)
            results.check('%s equals the native core' % label, why)

        # The pictures as a person sees them: each panel as it starts (the
        # trail after 40 frames), and two canvases checked pixel by pixel.
        browser.evaluate('''(() => {
            for (const p of tubefx_test.panels()) { tubefx_test.defaults(p); tubefx_test.reset(p); tubefx_test.frame(p); }
            for (let i = 0; i < 40; i++) tubefx_test.frame('trail16');
            scrollTo(0, 0);
        })()''')
        for panel in panels:
            screenshot(browser, '#panel-' + panel, os.path.join(shots, panel + '.png'))
        for panel in ('rotozoom16', 'splat32'):
            results.check('%s is on screen at twice its size, sharp' % panel, sharp_check(browser, panel, shots))
        browser.call('Emulation.setDeviceMetricsOverride', width=1440, height=1000, deviceScaleFactor=1,
                     mobile=False)
        browser.evaluate('scrollTo(0, 0)')
        shot = browser.call('Page.captureScreenshot', format='png')
        with open(os.path.join(shots, 'page.png'), 'wb') as f:
            f.write(base64.b64decode(shot['data']))

        errors = console_errors(browser.events)
        results.check('the console shows no errors', '; '.join(errors))

        # Without WebAssembly: a visible message, and still no errors.
        browser.events.clear()
        script = browser.call('Page.addScriptToEvaluateOnNewDocument', source='delete window.WebAssembly;')
        browser.call('Page.navigate', url=page_url)
        state = browser.wait_for('document.readyState === "complete" && window.tubefx_test && tubefx_test.failed', 30)
        shown = browser.evaluate('''(() => {
            const m = document.getElementById('message');
            return [!m.hidden && m.offsetHeight > 0, m.textContent];
        })()''')
        results.check('without WebAssembly the page says so', '' if state == 'no WebAssembly' and shown[0] and
                      'WebAssembly' in shown[1] else 'state %r, message %r' % (state, shown))
        browser.call('Page.removeScriptToEvaluateOnNewDocument', identifier=script['identifier'])
        screenshot(browser, 'body', os.path.join(shots, 'no-webassembly.png'))
        results.check('without WebAssembly the console shows no errors', '; '.join(console_errors(browser.events)))
    finally:
        browser.close()
    return results


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def idlest_cpu():
    """The CPU that was idlest over the last second (from /proc/stat)."""
    def sample():
        idle = {}
        for line in open('/proc/stat'):
            f = line.split()
            if f[0].startswith('cpu') and f[0] != 'cpu':
                values = [int(v) for v in f[1:]]
                idle[int(f[0][3:])] = (values[3] + values[4], sum(values))
        return idle
    a = sample()
    time.sleep(1)
    b = sample()
    return max(a, key=lambda c: (b[c][0] - a[c][0]) / max(1, b[c][1] - a[c][1]))


def run_speed(reference, texture, page_url, profile, sessions, cpu):
    """The time per call of every panel: the page's, in the browser, and the
    native program's on the same core, with its best SIMD path and with the
    plain loops.  Sessions of five rounds take turns, browser and native,
    so that both meet the same load; each figure is the median of its
    sessions' medians."""
    if cpu is None:
        cpu = idlest_cpu()
    browser = Browser(profile, 1440, 1000, cpu)
    figures = {}
    try:
        browser.call('Page.navigate', url=page_url)
        if browser.wait_for('window.tubefx_test && (tubefx_test.ready || tubefx_test.failed)', 60) is not True:
            raise RuntimeError('the page did not start')
        browser.evaluate('tubefx_test.stop()')
        panels = browser.evaluate('tubefx_test.panels()')
        calls = browser.evaluate('''Object.fromEntries([...document.querySelectorAll('.panel')].map((p) =>
            [p.dataset.panel, [p.querySelector('h3 code').textContent, p.dataset.call]]))''')
        for _ in range(sessions):
            for p, us in browser.evaluate('tubefx_test.time(tubefx_test.panels(), 5, 10)').items():
                figures.setdefault((p, 'page'), []).append(us)
            for path, env in (('best', {}), ('off', {'TUBEFX_SIMD': 'off'})):
                out = subprocess.run(['taskset', '-c', str(cpu), reference, 'time', texture, '5'], check=True,
                                     capture_output=True, text=True, env={**os.environ, **env}).stdout
                for line in out.splitlines():
                    fields = line.split()
                    figures.setdefault((fields[0], path), []).append(float(fields[-1]))
    finally:
        browser.close()
    print('On CPU %d, the median of %d sessions of 5 rounds:' % (cpu, sessions))
    print('| routine | one call | native, best SIMD path (µs) | native, plain loops (µs) | '
          'WebAssembly in Chromium (µs) | WebAssembly / native plain |')
    print('|---|---|---:|---:|---:|---:|')
    for p in panels:
        best, off, page = (median(figures[(p, k)]) for k in ('best', 'off', 'page'))
        shown = '%.2f' % page if page < 10 else '%.1f' % page
        print('| `%s` | %s | %.2f | %.2f | %s | %.2f |' % (calls[p][0], calls[p][1], best, off, shown, page / off))
    print('1 passed, 0 failed')


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('build', help="the preset web's build directory (build-web/)")
    parser.add_argument('--speed', type=int, metavar='SESSIONS',
                        help='time every panel instead: SESSIONS sessions of 5 rounds, browser and native in turn')
    parser.add_argument('--cpu', type=int, help='the CPU the timing runs on (default: the idlest)')
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    page = os.path.join(build, 'page')
    reference = os.path.join(build, 'native', 'tubefx_web_reference')
    texture = os.path.join(build, 'native', 'XMetal.pcx')
    for path in (os.path.join(page, 'index.html'), os.path.join(page, 'tubefx_web.wasm'),
                 os.path.join(page, 'XMetal.png'), reference, texture):
        if not os.path.exists(path):
            print('%s is missing: build the preset web first (cmake --workflow --preset web)' % path)
            print('0 passed, 1 failed')
            return 1
    if not shutil.which('chromium'):
        print('chromium is missing (scripts/deps.sh: need_packages web)')
        print('0 passed, 1 failed')
        return 1

    server = serve(page)
    page_url = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
    scratch = tempfile.mkdtemp(prefix='tubefx-web-')
    try:
        profile = os.path.join(scratch, 'profile')
        os.makedirs(profile)
        if args.speed:
            run_speed(reference, texture, page_url, profile, args.speed, args.cpu)
            return 0
        try:
            results = run_tests(build, reference, texture, page_url, profile, scratch)
        except Exception as e:
            results = Results()
            results.check('the browser session', '%s: %s' % (type(e).__name__, e))
        print('%d passed, %d failed' % (results.passed, results.failed))
        return 1 if results.failed else 0
    finally:
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
