#!/usr/bin/python3
"""The web page (web/) in headless Chromium, driven through its DevTools
protocol: Chromium must get the module's SIMD build, ?simd=0 (or a browser
where SIMD does not validate) the plain one, which has no SIMD instruction,
and the header must say which build and path run; in both builds every
panel at fixed inputs must show, byte for byte, the pixels the native core
gives for the same inputs (tubefx_web_reference, built from the same
recipe.cpp), and the tube the native composer's frames; "clear" must give
the bare texture; the console must stay free of errors; at common window
widths the panels must fill the width with their pictures sharp at a
whole-number scale; every slider must show its range; every panel must
show a time per call within a second,
from batches long enough for the clock's step (the browser's, and a 1 ms
one); and without WebAssembly, or opened from disk, the page must say why
it cannot run.  Screenshots of each panel and of the page at each width go
to BUILD/screenshots/.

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
# The path the SIMD build's core takes (tubefx_simd_path()): wasm, the
# kernels on WebAssembly's SIMD instructions, in a tree that has them; the
# plain loops, which the compiler vectorizes there, in one without.
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..')
SIMD_PATH = 'wasm' if os.path.exists(os.path.join(SOURCE, 'src', 'effects', 'simd', 'kernels_wasm.cpp')) else 'off'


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

def canvas_rgba(browser, panel, selector=None):
    """The panel's canvas, read back with getImageData: 320x200 RGBA."""
    data = browser.evaluate('''(() => {
        const c = document.querySelector(%s);
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return [c.width, c.height, btoa(s)];
    })()''' % json.dumps(selector or '#panel-%s canvas' % panel))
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
# ('clear',), ('frame',), ('stroke', points) through tubefx_test.stroke
# (points in picture pixels, multiples of 1/64 so that the page's mapping
# to the canvas and back is exact), ('mouse', points) and ('touch', points)
# through the browser's input (the native program gets the points the page
# received), ('button', 'clear' or 'reset') a click on the panel's button
# through the browser's input.  Every case starts from the defaults and
# ends with a frame.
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
        # clear: the bare texture, then strokes on it alone; reset: the
        # first drawing again, whatever was drawn.
        ('splat%d' % depth, [('clear',)]),
        ('splat%d' % depth, rgb(0, 200, 255) + [('stroke', points((40, 40), (280.5, 160.25))), ('clear',),
                                                ('stroke', points((20.25, 180), (300, 20.75)))]),
        ('splat%d' % depth, [('stroke', points((40, 40), (280.5, 160.25))), ('button', 'clear')]),
        ('splat%d' % depth, [('button', 'clear'), ('stroke', points((60, 30), (60, 170))), ('button', 'reset')]),
        ('line%d' % depth, [('clear',)]),
        ('line%d' % depth, rgb(255, 255, 0) + [('clear',), ('stroke', points((5, 5), (315, 195), (5, 195)))]),
        ('line%d' % depth, [('stroke', points((10, 100), (310, 100))), ('button', 'clear')]),
        ('line%d' % depth, [('button', 'clear'), ('stroke', points((160, 10), (160, 190))), ('button', 'reset')]),
    ]


def to_native(step, trace):
    kind = step[0]
    if kind == 'set':
        return ['%s=%d' % (step[1], step[2])]
    if kind in ('defaults', 'reset', 'clear', 'frame'):
        return [kind]
    if kind == 'button':
        return [step[1]]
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


def click_button(browser, panel, text):
    """Clicks the panel's button of that text with the browser's mouse."""
    at = browser.evaluate('''(() => {
        const b = [...document.querySelectorAll('#panel-%s button')].find((b) => b.textContent === %s);
        if (!b) return null;
        b.scrollIntoView({block: 'center'});
        const r = b.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
    })()''' % (panel, json.dumps(text)))
    if at is None:
        raise RuntimeError('%s has no button "%s"' % (panel, text))
    browser.call('Input.dispatchMouseEvent', type='mouseMoved', x=at[0], y=at[1])
    browser.call('Input.dispatchMouseEvent', type='mousePressed', x=at[0], y=at[1], button='left', buttons=1,
                 clickCount=1)
    browser.call('Input.dispatchMouseEvent', type='mouseReleased', x=at[0], y=at[1], button='left', buttons=0,
                 clickCount=1)
    browser.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))')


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
        elif step[0] == 'button':
            flush()
            click_button(browser, panel, step[1])
            native += to_native(step, None)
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


# ---- the tube ----------------------------------------------------------------

def tube_frame_raw(browser, n):
    """tubefx_test.tube_frame(n) as little-endian bytes."""
    data = browser.evaluate('''(() => {
        const f = tubefx_test.tube_frame(%d);
        const d = new Uint8Array(f.buffer);
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return [f.constructor.name, f.length, btoa(s)];
    })()''' % n)
    if data[:2] != ['Uint16Array', W * H]:
        raise RuntimeError('tube_frame(%d) is a %s of %d' % (n, data[0], data[1]))
    return base64.b64decode(data[2])


def native_tube(reference, texture, scratch, count):
    """The native composer's frames 1..count: {n: hash}, and frame count's
    pixels (tubefx_web_reference tube)."""
    out = os.path.join(scratch, 'tube-%d.raw' % count)
    lines = subprocess.run([reference, 'tube', texture, str(count), out], check=True, capture_output=True,
                           text=True).stdout.split()
    return dict(zip(map(int, lines[0::2]), lines[1::2])), open(out, 'rb').read()


def tube_checks(browser, reference, texture, scratch, results):
    """The tube against the native composer, frame by frame, and its controls."""
    browser.evaluate('tubefx_test.stop()')
    hashes, frame_5000 = native_tube(reference, texture, scratch, 5000)
    got = browser.evaluate('tubefx_test.tube_hashes(600)')
    bad = [n for n in range(1, 601) if got[n - 1] != hashes[n]]
    why = ''
    if bad:
        _, want = native_tube(reference, texture, scratch, bad[0])
        why = '%d of 600 frames differ (%s); frame %d: %s' % (len(bad), bad[:8], bad[0], first_difference(
            widened(tube_frame_raw(browser, bad[0]), 16), widened(want, 16)))
    results.check('the tube\'s frames 1 to 600 equal the native composer\'s, 0 pixels apart', why)
    got = tube_frame_raw(browser, 5000)
    results.check('the tube\'s frame 5,000 equals the native composer\'s, 0 pixels apart',
                  first_difference(widened(got, 16), widened(frame_5000, 16)))
    results.check('the tube\'s canvas shows frame 5,000 and says so', first_difference(
        canvas_rgba(browser, 'tube', '#tube canvas'), widened(got, 16), ('canvas', 'frame')) or (
        '' if browser.evaluate('tubefx_test.tube_shown().frame') == 5000 else
        'it says frame %s' % browser.evaluate('tubefx_test.tube_shown().frame')))
    # Frame 1: the first, over black.
    first = tube_frame_raw(browser, 1)
    results.check('the tube\'s frame 1 is the native composer\'s first',
                  '' if first and native_tube(reference, texture, scratch, 1)[1] == first else 'it is not')

    # Running: 70 frames a second by the clock; paused, it holds; "step"
    # shows the next frame and its number.
    browser.evaluate('tubefx_test.start()')
    a = browser.evaluate('[tubefx_test.tube_shown().frame, performance.now()]')
    time.sleep(2)
    b = browser.evaluate('[tubefx_test.tube_shown().frame, performance.now()]')
    rate = (b[0] - a[0]) * 1000 / (b[1] - a[1])
    results.check('the tube runs at 70 frames a second', '' if 60 <= rate <= 80 else '%.1f frames a second' % rate)
    browser.evaluate('tubefx_test.tube_click("pause")')
    held = browser.evaluate('tubefx_test.tube_shown()')
    time.sleep(0.3)
    after = browser.evaluate('tubefx_test.tube_shown()')
    browser.evaluate('tubefx_test.tube_click("step")')
    stepped = browser.evaluate('tubefx_test.tube_shown()')
    shown = canvas_rgba(browser, 'tube', '#tube canvas')
    want = widened(native_tube(reference, texture, scratch, held['frame'] + 1)[1], 16)
    why = []
    if held['playing'] or held['label'] != 'play' or held['step_disabled'] or after != held:
        why.append('paused it showed %s, then %s' % (held, after))
    if stepped['frame'] != held['frame'] + 1:
        why.append('"step" from frame %d gave frame %d' % (held['frame'], stepped['frame']))
    elif shown != want:
        why.append('after "step" the canvas: %s' % first_difference(shown, want, ('canvas', 'native')))
    browser.evaluate('tubefx_test.tube_click("play")')
    time.sleep(0.3)
    going = browser.evaluate('tubefx_test.tube_shown()')
    if not going['playing'] or going['frame'] <= stepped['frame'] or not going['step_disabled']:
        why.append('"play" left it at %s' % going)
    results.check('the tube pauses, steps a frame and plays on', '; '.join(why))
    browser.evaluate('tubefx_test.stop()')


def plain_tube_checks(browser, reference, texture, scratch, results):
    """The tube's frames against the native composer's, on the plain build."""
    hashes, frame_1000 = native_tube(reference, texture, scratch, 1000)
    got = browser.evaluate('tubefx_test.tube_hashes(300)')
    bad = [n for n in range(1, 301) if got[n - 1] != hashes[n]]
    results.check('plain build: the tube\'s frames 1 to 300 equal the native composer\'s',
                  '%d of 300 frames differ (%s)' % (len(bad), bad[:8]) if bad else '')
    results.check('plain build: the tube\'s frame 1,000 equals the native composer\'s', first_difference(
        widened(tube_frame_raw(browser, 1000), 16), widened(frame_1000, 16)))


# Before the page's scripts: WebAssembly.validate says no to any module with
# a SIMD instruction (opcode prefix 0xfd), as a browser without them does.
NO_SIMD = '''(() => {
    const validate = WebAssembly.validate;
    WebAssembly.validate = (bytes) => !new Uint8Array(bytes.buffer || bytes).includes(0xfd) && validate(bytes);
})();'''


def tube_layout_check(browser):
    """'' when the tube's picture is at the largest whole-number scale, up to
    3, that its row holds, else why not."""
    r = browser.evaluate('''(() => {
        const t = document.querySelector('#tube'), c = t.querySelector('canvas').getBoundingClientRect();
        const s = getComputedStyle(t);
        return [t.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight), c.width, c.height,
                t.scrollWidth > t.clientWidth, getComputedStyle(t.querySelector('canvas')).imageRendering];
    })()''')
    scale = max(1, min(3, int(r[0] // W)))
    if r[1:3] != [scale * W, scale * H] or r[3] or r[4] != 'pixelated':
        return 'in a row %g pixels wide the tube is %gx%g (%s), not %dx%d; overflowing: %s' % (
            r[0], r[1], r[2], r[4], scale * W, scale * H, r[3])
    return ''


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


def sharp_check(browser, panel, path, scale=2, selector=None):
    """'' when the canvas shows on screen at `scale` times its size, each of
    its pixels a scale x scale block of its own colour, else why not."""
    selector = selector or '#panel-%s canvas' % panel
    pixels = canvas_rgba(browser, panel, selector)
    w, h, channels, shown = decode_png(screenshot(browser, selector, path))
    if (w, h) != (scale * W, scale * H):
        return 'shown at %dx%d, not %dx%d' % (w, h, scale * W, scale * H)
    for y in range(scale * H):
        for x in range(scale * W):
            s = shown[(y * w + x) * channels:(y * w + x) * channels + 3]
            p = pixels[((y // scale) * W + x // scale) * 4:((y // scale) * W + x // scale) * 4 + 3]
            if s != p:
                return 'screen pixel (%d, %d) is %s, the canvas pixel (%d, %d) %s' % (
                    x, y, s.hex(), x // scale, y // scale, p.hex())
    return ''


# Where the panels' 320x200 of the texture starts (recipe.cpp's crop_x,
# crop_y).
CROP_X, CROP_Y = 32, 60


def bare_texture(png_path, depth):
    """The panels' part of the page's texture (XMetal.png) as the canvas
    shows it at that depth: 8-8-8 as it is; 5-6-5 by keeping the top 5, 6
    and 5 bits and widening them again by bit replication."""
    w, h, channels, data = decode_png(open(png_path, 'rb').read())
    out = bytearray()
    for y in range(CROP_Y, CROP_Y + H):
        for x in range(CROP_X, CROP_X + W):
            r, g, b = data[(y * w + x) * channels:(y * w + x) * channels + 3]
            if depth == 16:
                r, g, b = r >> 3, g >> 2, b >> 3
                r, g, b = r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2
            out += bytes((r, g, b, 255))
    return bytes(out)


def clear_check(browser, panel, texture_png):
    """'' when the panel's "clear" button, after a stroke, leaves the canvas
    the bare texture, else why not."""
    browser.evaluate('tubefx_test.reset(%s)' % json.dumps(panel))
    browser.evaluate('tubefx_test.stroke(%s, [[30, 30], [290, 170], [30, 170]])' % json.dumps(panel))
    want = bare_texture(texture_png, 16 if panel.endswith('16') else 32)
    if canvas_rgba(browser, panel) == want:
        return 'the canvas was the bare texture before "clear"'
    click_button(browser, panel, 'clear')
    return first_difference(canvas_rgba(browser, panel), want, ('page', 'texture'))


def wait_frames(browser):
    browser.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))')


# The layouts checked: a window's width in CSS pixels, what it stands for,
# the columns of panels expected and the pictures' scale.  Firefox's
# scrollbar takes 12 pixels of the width, Chromium's 15 (the test's
# Chromium has none).
LAYOUTS = [
    (1400, 'a 1,400-pixel window', 2, 2),
    (1388, 'a 1,400-pixel Firefox window, less its scrollbar', 2, 2),
    (1440, 'a 1,440-pixel window', 2, 2),
    (1428, 'a 1,440-pixel Firefox window, less its scrollbar', 2, 2),
    (1351, 'a 1,366-pixel window, less a 15-pixel scrollbar', 2, 2),
    (1920, 'a 1,920-pixel window', 2, 2),
    (2560, 'a 2,560-pixel window', 3, 2),
    (1024, 'a 1,024-pixel window', 1, 2),
    (390, 'a 390-pixel phone', 1, 1),
    (320, 'a 320-pixel phone', 1, 1),
]


def layout_check(browser, width, columns, scale):
    """'' when, at that width, the panels stand in `columns` columns that
    span the width (8 pixels of margin each side), without a sideways
    scroll, every picture at `scale` times its size and nothing sticking
    out of its panel; else why not."""
    browser.call('Emulation.setDeviceMetricsOverride', width=width, height=1000, deviceScaleFactor=1, mobile=False)
    wait_frames(browser)
    got = browser.evaluate('''(() => {
        const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.right, r.width, r.height]; };
        const panels = [...document.querySelectorAll('.panel')];
        return {
            inner: innerWidth, scroll: document.documentElement.scrollWidth,
            panels: panels.map((p) => [p.dataset.panel, ...box(p)]),
            canvases: panels.map((p) => [p.dataset.panel, ...box(p.querySelector('canvas'))]),
            overflow: panels.filter((p) => p.scrollWidth > p.clientWidth ||
                                          [...p.querySelectorAll('.layout > *, .value, button')].some((e) =>
                                              box(e)[1] > box(p)[1] + 0.5)).map((p) => p.dataset.panel),
        };
    })()''')
    why = []
    lefts = sorted(set(round(p[1]) for p in got['panels']))
    if len(lefts) != columns:
        why.append('%d columns (panels starting at x = %s), not %d' % (len(lefts), lefts, columns))
    bad = [c for c in got['canvases'] if c[3:] != [scale * W, scale * H]]
    if bad:
        why.append('pictures not at %dx%d: %s' % (scale * W, scale * H, bad[:3]))
    left, right = min(p[1] for p in got['panels']), max(p[2] for p in got['panels'])
    if left > 8.5 or right < width - 8.5:
        why.append('the panels span x = %g to %g of %d' % (left, right, width))
    if got['scroll'] > got['inner']:
        why.append('the page is %d pixels wide in a %d-pixel window' % (got['scroll'], got['inner']))
    if got['overflow']:
        why.append('something sticks out of %s' % got['overflow'])
    return '; '.join(why)


def beside_check(browser, panel, beside):
    """'' when the panel's sliders are beside its picture (or, not
    beside, under it), else why not."""
    r = browser.evaluate('''(() => {
        const p = document.querySelector('#panel-%s');
        const c = p.querySelector('canvas').getBoundingClientRect(), s = p.querySelector('.inputs').getBoundingClientRect();
        return [c.right, c.bottom, s.left, s.top];
    })()''' % panel)
    if beside and not (r[2] >= r[0] and r[3] < r[1]):
        return 'the sliders (from %g, %g) are not beside the picture (to %g, %g)' % (r[2], r[3], r[0], r[1])
    if not beside and r[3] < r[1]:
        return 'the sliders (from %g, %g) are not under the picture (to %g, %g)' % (r[2], r[3], r[0], r[1])
    return ''


def ranges_check(browser):
    """'' when every slider shows its value and its range beside it, and
    the value shown follows the slider, else why not."""
    shown = browser.evaluate('''[...document.querySelectorAll('.inputs input[type=range]')].map((s) => {
        const v = s.parentNode.querySelector('output[for="' + s.id + '"]').parentNode;
        const r = v.getBoundingClientRect();
        return [s.id, s.value, s.min, s.max, v.textContent, r.width > 0 && r.height > 0];
    })''')
    bad = [x for x in shown if x[4] != '%s (%s\u2013%s)' % (x[1], x[2], x[3]) or not x[5]]
    if bad or not shown:
        return 'shown as %s' % (bad or shown)
    ids = {x[0]: x[4] for x in shown}
    for slider, want in (('mix16-weight', '12 (0\u201331)'), ('mix32-weight', '100 (0\u2013255)'),
                         ('rotozoom16-zoom', '160 (25\u2013400)'), ('trail16-speed', '3 (1\u20138)')):
        if ids.get(slider) != want:
            return '%s shows %r, not %r' % (slider, ids.get(slider), want)
    browser.evaluate('tubefx_test.set("mix16", "weight", 17)')
    after = browser.evaluate('document.querySelector("output[for=mix16-weight]").parentNode.textContent')
    browser.evaluate('tubefx_test.defaults("mix16")')
    if after != '17 (0\u201331)':
        return 'mix16-weight set to 17 shows %r' % after
    return ''


def first_times_check(browser):
    """'' when every panel showed a time per call within a second of the
    page's start, else why not."""
    why = []
    at = browser.wait_for('tubefx_test.all_times_at', 10)
    if at is None or at > 1000:
        why.append('the last panel showed its first time %s ms after the page began' % at)
    shown = browser.evaluate('''[...document.querySelectorAll('.panel')].map((p) =>
        [p.dataset.panel, p.querySelector('.time b').textContent])''')
    bad = [x for x in shown if not x[1].endswith(('µs', 'ms'))]
    if bad:
        why.append('panels show %s' % bad)
    return '; '.join(why)


def batches_check(browser, clock):
    """'' when, once every panel has a figure from a long batch, every such
    batch lasted 50 steps of the page's clock or more, else why not.
    clock: the step the page's clock was given (0: the browser's own)."""
    why = []
    long = browser.wait_for('''(() => {
        const f = Object.values(tubefx_test.figures());
        return f.every((x) => x && !x.rough) && [tubefx_test.clock, tubefx_test.figures()];
    })()''', 60)
    if not long:
        why.append('not every panel had a figure from a long batch in a minute: %s' %
                   browser.evaluate('tubefx_test.figures()'))
        return '; '.join(why)
    step, figures = long[0]['step'], long[1]
    if clock and step != clock:
        why.append('the page took its clock to step by %g ms, not %g' % (step, clock))
    if not step > 0:
        why.append('the clock step is %r' % step)
    short = {p: f['ms'] for p, f in figures.items() if f['ms'] < 50 * step}
    if short:
        why.append('batches shorter than 50 steps of %g ms: %s' % (step, short))
    return '; '.join(why)


def start_page(browser, url, results, label):
    """Opens the page; True once it runs."""
    browser.call('Page.navigate', url=url)
    state = browser.wait_for('window.tubefx_test && (tubefx_test.ready || tubefx_test.failed)', 60)
    failed = browser.evaluate('window.tubefx_test && tubefx_test.failed')
    results.check(label, '' if state is True else 'it did not: %r' % (failed or state))
    return state is True


def message_check(browser, url, failed, words, forbidden=()):
    """'' when the page at url stops with tubefx_test.failed == failed and a
    visible message holding every one of words and none of forbidden."""
    browser.call('Page.navigate', url=url)
    state = browser.wait_for('document.readyState === "complete" && window.tubefx_test && tubefx_test.failed', 30)
    shown = browser.evaluate('''(() => {
        const m = document.getElementById('message');
        return [!m.hidden && m.offsetHeight > 0, m.textContent];
    })()''')
    if state != failed or not shown[0] or not all(w in shown[1] for w in words) or any(
            w in shown[1] for w in forbidden):
        return 'state %r, message %r' % (state, shown)
    return ''


def case_checks(browser, reference, texture, scratch, results, build):
    """Every case against the native core, on the module's build named."""
    for index, (panel, steps) in enumerate(CASES):
        depth = 16 if panel.endswith('16') else 32
        label = '%s %s' % (panel, ' '.join(
            '%s=%s' % (s[1], s[2]) if s[0] == 'set' else s[1] + '-button' if s[0] == 'button' else s[0]
            for s in steps if s[0] != 'frame'))
        frames = sum(1 for s in steps if s[0] == 'frame')
        if frames:
            label += ' frames=%d' % frames
        try:
            why = run_case(browser, reference, texture, scratch, index, panel, steps, depth)
        except RuntimeError as e:
            why = str(e)
        results.check('%s build: %s equals the native core' % (build, label), why)


# The module's two builds: the script the page loads, whether it is the SIMD
# build, and the words the page's header says of it.
SIMD_BUILD = ('tubefx_web_simd.js', True, 'WebAssembly SIMD128 (path %s)' % SIMD_PATH)
PLAIN_BUILD = ('tubefx_web.js', False, 'plain WebAssembly (path off)')


def build_check(browser, want):
    """'' when the page runs the build `want` (SIMD_BUILD or PLAIN_BUILD) and
    its header says so, else why not."""
    got = browser.evaluate('[tubefx_test.build, document.getElementById("status").textContent]')
    script, simd, words = want
    path = words.split('path ')[1].rstrip(')')
    if got[0]['script'] != script or got[0]['simd'] != simd or got[0]['path'] != path or words not in got[1]:
        return 'it runs %s; its header says %r' % (got[0], got[1])
    return ''


def simd_instructions(wasm):
    """The number of SIMD instructions (v128 and its lane shapes) in a
    module, from binaryen's wasm-dis; None without wasm-dis."""
    if not shutil.which('wasm-dis'):
        return None
    text = subprocess.run(['wasm-dis', wasm], check=True, capture_output=True, text=True).stdout
    return sum(text.count(w) for w in ('v128.', 'i8x16.', 'i16x8.', 'i32x4.', 'i64x2.', 'f32x4.', 'f64x2.'))


def run_tests(build, reference, texture, page_url, profile, scratch):
    results = Results()
    shots = os.path.join(build, 'screenshots')
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    texture_png = os.path.join(build, 'page', 'XMetal.png')
    browser = Browser(profile, 1440, 1000)
    try:
        # The builds: the plain one without a SIMD instruction, so that it
        # loads in any browser with WebAssembly; the SIMD one with them.
        page_dir = os.path.join(build, 'page')
        plain = simd_instructions(os.path.join(page_dir, 'tubefx_web.wasm'))
        if plain is not None:
            results.check('the plain build has no SIMD instruction', '' if plain == 0 else 'it has %d' % plain)
            simd = simd_instructions(os.path.join(page_dir, 'tubefx_web_simd.wasm'))
            results.check('the SIMD build has SIMD instructions', '' if simd > 0 else 'it has none')

        if not start_page(browser, page_url, results, 'the page starts'):
            return results
        results.check('Chromium gets the SIMD build, and the header says so', build_check(browser, SIMD_BUILD))

        panels = browser.evaluate('tubefx_test.panels()')
        want_panels = sorted(set(c[0] for c in CASES))
        results.check('the page has every panel', '' if sorted(panels) == want_panels else
                      'it has %s, the cases cover %s' % (panels, want_panels))

        # Running: every panel shows a time per call, the trail moves, and
        # the canvases are 640x400 on screen, pixelated.
        results.check('every panel shows a time per call within a second', first_times_check(browser))
        results.check('every timed batch lasts 50 steps of the clock or more', batches_check(browser, 0))
        first = canvas_rgba(browser, 'trail16')
        time.sleep(0.3)
        results.check('the trail moves while the page runs', '' if canvas_rgba(browser, 'trail16') != first else
                      'its canvas did not change in 0.3 s')
        styles = browser.evaluate('''[...document.querySelectorAll('.panel canvas')].map((c) => {
            const r = c.getBoundingClientRect();
            return [c.closest('.panel').dataset.panel, r.width, r.height, getComputedStyle(c).imageRendering];
        })''')
        bad = [s for s in styles if s[1:] != [2 * W, 2 * H, 'pixelated']]
        results.check('every canvas is shown at 640x400, pixelated', '' if not bad else 'not so: %s' % bad)
        results.check('every slider shows its value and range', ranges_check(browser))
        tube_checks(browser, reference, texture, scratch, results)
        browser.evaluate('tubefx_test.stop()')

        case_checks(browser, reference, texture, scratch, results, 'SIMD')
        for panel in ('splat16', 'splat32', 'line16', 'line32'):
            results.check('%s: "clear" gives the bare texture' % panel, clear_check(browser, panel, texture_png))

        # The pictures as a person sees them: each panel as it starts (the
        # trail after 40 frames), and canvases checked pixel by pixel.
        browser.evaluate('''(() => {
            for (const p of tubefx_test.panels()) { tubefx_test.defaults(p); tubefx_test.reset(p); tubefx_test.frame(p); }
            for (let i = 0; i < 40; i++) tubefx_test.frame('trail16');
            scrollTo(0, 0);
        })()''')
        for panel in panels:
            screenshot(browser, '#panel-' + panel, os.path.join(shots, panel + '.png'))
        for panel in ('rotozoom16', 'splat32'):
            results.check('%s is on screen at twice its size, sharp' % panel,
                          sharp_check(browser, panel, os.path.join(shots, 'canvas-%s.png' % panel)))

        # The layout at common widths: columns, scale, sharpness, and at
        # 1,920 the sliders beside the pictures.
        for width, what, columns, scale in LAYOUTS:
            results.check('at %d pixels (%s): %d column%s of panels across the width, pictures at %dx' % (
                width, what, columns, 's' if columns > 1 else '', scale), layout_check(browser, width, columns, scale))
            panel = 'corner_fade32' if columns == 2 else 'rotozoom16'
            results.check('at %d pixels %s is sharp' % (width, panel), sharp_check(
                browser, panel, os.path.join(shots, 'canvas-%s-%d.png' % (panel, width)), scale))
            why = tube_layout_check(browser)
            results.check('at %d pixels the tube is at the largest whole-number scale that fits' % width, why)
            if not why:
                tube_scale = int(browser.evaluate('document.querySelector("#tube canvas").getBoundingClientRect().width')) // W
                results.check('at %d pixels the tube is sharp at %dx' % (width, tube_scale), sharp_check(
                    browser, 'tube', os.path.join(shots, 'canvas-tube-%d.png' % width), tube_scale, '#tube canvas'))
            browser.evaluate('scrollTo(0, 0)')
            shot = browser.call('Page.captureScreenshot', format='png')
            with open(os.path.join(shots, 'page-%d.png' % width), 'wb') as f:
                f.write(base64.b64decode(shot['data']))
            if width in (1440, 1920):
                results.check('at %d pixels the sliders are %s the pictures' % (
                    width, 'beside' if width == 1920 else 'under'), beside_check(browser, 'tint16', width == 1920))
        browser.call('Emulation.setDeviceMetricsOverride', width=1440, height=1000, deviceScaleFactor=1,
                     mobile=False)
        browser.evaluate('scrollTo(0, 0)')
        shot = browser.call('Page.captureScreenshot', format='png')
        with open(os.path.join(shots, 'page.png'), 'wb') as f:
            f.write(base64.b64decode(shot['data']))

        errors = console_errors(browser.events)
        results.check('the console shows no errors', '; '.join(errors))

        # The plain build, asked for with ?simd=0: its pixels too, and the
        # tube's.
        browser.events.clear()
        if start_page(browser, page_url + '?simd=0', results, 'the page starts with ?simd=0'):
            results.check('with ?simd=0 the page runs the plain build, and the header says so',
                          build_check(browser, PLAIN_BUILD))
            browser.evaluate('tubefx_test.stop()')
            case_checks(browser, reference, texture, scratch, results, 'plain')
            plain_tube_checks(browser, reference, texture, scratch, results)
        results.check('with ?simd=0 the console shows no errors', '; '.join(console_errors(browser.events)))

        # A browser without WebAssembly SIMD, as far as the page can tell:
        # the plain build, and the header says why.
        browser.events.clear()
        script = browser.call('Page.addScriptToEvaluateOnNewDocument', source=NO_SIMD)
        if start_page(browser, page_url, results, 'the page starts where WebAssembly SIMD does not validate'):
            results.check('where WebAssembly SIMD does not validate the page runs the plain build, and says why',
                          build_check(browser, PLAIN_BUILD) or (
                              '' if 'no WebAssembly SIMD' in browser.evaluate(
                                  'document.getElementById("status").textContent') else 'it does not say why'))
        browser.call('Page.removeScriptToEvaluateOnNewDocument', identifier=script['identifier'])
        results.check('where WebAssembly SIMD does not validate the console shows no errors',
                      '; '.join(console_errors(browser.events)))

        # With a clock of 1 ms steps (as Firefox's where the page is not
        # cross-origin isolated): a first time within a second still, and
        # batches of 50 ms or more.
        browser.events.clear()
        script = browser.call('Page.addScriptToEvaluateOnNewDocument', source='window.tubefx_test_clock = 1;')
        if start_page(browser, page_url, results, 'the page starts with a clock of 1 ms steps'):
            results.check('with a clock of 1 ms steps every panel shows a time per call within a second',
                          first_times_check(browser))
            results.check('with a clock of 1 ms steps every timed batch lasts 50 ms or more',
                          batches_check(browser, 1))
        browser.call('Page.removeScriptToEvaluateOnNewDocument', identifier=script['identifier'])
        results.check('with a clock of 1 ms steps the console shows no errors',
                      '; '.join(console_errors(browser.events)))

        # Without WebAssembly: a visible message, and still no errors.
        browser.events.clear()
        script = browser.call('Page.addScriptToEvaluateOnNewDocument', source='delete window.WebAssembly;')
        results.check('without WebAssembly the page says so',
                      message_check(browser, page_url, 'no WebAssembly', ['WebAssembly']))
        browser.call('Page.removeScriptToEvaluateOnNewDocument', identifier=script['identifier'])
        screenshot(browser, 'body', os.path.join(shots, 'no-webassembly.png'))
        results.check('without WebAssembly the console shows no errors', '; '.join(console_errors(browser.events)))

        # Opened from disk: it says to serve it, and how.
        browser.events.clear()
        results.check('opened from disk the page says to serve it with scripts/web.sh', message_check(
            browser, 'file://' + os.path.join(build, 'page', 'index.html'), 'opened from disk',
            ['served', 'scripts/web.sh'], ['Failed to fetch']))
        screenshot(browser, 'body', os.path.join(shots, 'from-disk.png'))
        results.check('opened from disk the console shows no errors', '; '.join(console_errors(browser.events)))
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
                 os.path.join(page, 'tubefx_web_simd.wasm'),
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
