// The page: one panel per routine and depth of the tubefx core.  The
// WebAssembly module (recipe.cpp with the core) computes every picture;
// this file picks its build, builds the panels from the module's
// description of them, runs the frames at the display's rate and passes the
// pen strokes on.  The time per call is measured in a worker (timer.js),
// whose figures this file shows.  window.tubefx_test lets a test drive it
// (tests/install/web/).
//
// The module comes in two builds: tubefx_web_simd.js, compiled with
// WebAssembly's 128-bit SIMD instructions, where the browser validates a
// module that uses one, and tubefx_web.js, without them, elsewhere or where
// the address asks for it with ?simd=0.
'use strict';

(function () {
  const W = 320, H = 200;                      // recipe.h: web_w, web_h
  const texture_w = 384, texture_h = 320;      // recipe.h: web_tex_w, web_tex_h
  const status = document.getElementById('status');
  const message = document.getElementById('message');

  // A message in place of the panels: text, and [code] for a command.
  function say(...parts) {
    message.replaceChildren(...parts.map((p) => {
      if (typeof p === 'string') return p;
      const c = document.createElement('code');
      c.textContent = p[0];
      return c;
    }));
    message.hidden = false;
    status.textContent = '';
  }

  const test = (window.tubefx_test = { ready: false, failed: '', all_times_at: null });

  // Opened from disk, the browser would refuse to fetch the module and the
  // texture ("Failed to fetch"): say how to serve it instead.
  if (location.protocol === 'file:') {
    say('This page must be served over HTTP: opened from disk, the browser does not let it load its ' +
        'WebAssembly module and texture. In the tubefx source tree, run ', ['scripts/web.sh'], ' (or ',
        ['scripts/web.sh PORT'], '): it builds the page and serves it on ', ['http://127.0.0.1:8000/'],
        ' (or that port); then open the address it prints.');
    test.failed = 'opened from disk';
    return;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This page runs the tubefx core as WebAssembly, and this browser has no WebAssembly ' +
        '(or has it turned off), so it cannot show anything.');
    test.failed = 'no WebAssembly';
    return;
  }

  // A module of one function that returns i8x16.splat(0): valid only where
  // the browser has WebAssembly SIMD.
  const simd_probe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                     10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
  const browser_simd = WebAssembly.validate(simd_probe);
  const forced_plain = new URLSearchParams(location.search).get('simd') === '0';
  const picked = browser_simd && !forced_plain
    ? { script: 'tubefx_web_simd.js', simd: true, why: 'this browser has WebAssembly SIMD' }
    : { script: 'tubefx_web.js', simd: false,
        why: forced_plain ? 'chosen by ?simd=0' : 'this browser has no WebAssembly SIMD' };
  test.build = { script: picked.script, simd: picked.simd, browser_simd, path: null };

  // The module's script, which defines the function tubefx_web.
  function load_script(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error('the module ' + src + ' did not load'));
      document.head.append(script);
    });
  }

  let M = null;                // the module
  const panels = [];           // in the module's order
  const by_name = new Map();
  let running = false, image = null, timer = null;

  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function str(ptr) {
    return M.UTF8ToString(ptr);
  }

  // The texture (XMetal.pcx of our generator, as a PNG) as RGBA bytes.
  async function load_texture() {
    const response = await fetch('XMetal.png');
    if (!response.ok) throw new Error('XMetal.png: ' + response.status + ' ' + response.statusText);
    const bitmap = await createImageBitmap(await response.blob(),
                                           { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    if (bitmap.width !== texture_w || bitmap.height !== texture_h)
      throw new Error('XMetal.png is ' + bitmap.width + 'x' + bitmap.height + ', not ' + texture_w + 'x' + texture_h);
    const c = el('canvas');
    c.width = texture_w;
    c.height = texture_h;
    const ctx = c.getContext('2d', { willReadFrequently: true });
    ctx.drawImage(bitmap, 0, 0);
    return ctx.getImageData(0, 0, texture_w, texture_h).data;
  }

  function median(values) {
    const v = values.slice().sort((a, b) => a - b);
    return v[v.length >> 1];
  }

  function format_us(us) {
    if (us >= 1000) return (us / 1000).toFixed(2) + ' ms';
    return us.toFixed(us < 10 ? 2 : us < 100 ? 1 : 0) + ' µs';
  }

  function format_ms(ms) {
    return ms < 1 ? format_us(ms * 1000) : (ms < 10 ? ms.toFixed(1) : ms.toFixed(0)) + ' ms';
  }

  // ---- drawing and timing ---------------------------------------------------

  // The panel's picture onto its canvas: the module writes its RGBA bytes,
  // which reach the canvas in one ImageData copy.
  function paint(panel) {
    const ptr = M._web_rgba(panel.index);
    if (!image || image.data.buffer !== M.HEAPU8.buffer || image.data.byteOffset !== ptr)
      image = new ImageData(new Uint8ClampedArray(M.HEAPU8.buffer, ptr, W * H * 4), W, H);
    panel.ctx.putImageData(image, 0, 0);
  }

  // One frame of a panel: the module computes it, and it is painted.
  function draw(panel) {
    M._web_frame(panel.index);
    paint(panel);
  }

  // Milliseconds for `calls` calls of the panel's routine, timed here (the
  // test's speed table; the page's own figures come from the worker).
  function batch_ms(panel, calls) {
    M._web_prepare(panel.index);
    const t0 = performance.now();
    M._web_repeat(panel.index, calls);
    return performance.now() - t0;
  }

  // The worker's figures onto the panels.
  function start_timer(rgba) {
    const clock = document.getElementById('clock');
    const fail = (why) => {
      for (const panel of panels) {
        panel.time.textContent = 'not measured';
        panel.time.title = why;
      }
      clock.textContent = 'The times per call could not be measured: ' + why;
      test.timer_failed = why;
      console.error('timer.js: ' + why);
    };
    try {
      timer = new Worker('timer.js');
    } catch (e) {
      fail(String(e.message || e));
      return;
    }
    timer.onerror = (e) => {
      e.preventDefault();
      fail(e.message || 'the worker stopped');
    };
    timer.onmessage = (e) => {
      const m = e.data;
      if (m.error) {
        fail(m.error);
      } else if (m.step !== undefined) {
        test.clock = { step: m.step, target: m.target };
        // Two figures are enough (0.1 ms, not 0.0999999).
        const round = (ms) => Number(ms.toPrecision(2));
        clock.textContent = 'Times per call are measured in a worker beside the page: each the median of ' +
          'its last five batches of calls, a batch at least 100 steps of this browser\'s clock long (it steps ' +
          'by ' + format_ms(round(m.step)) + ' here), so ' + format_ms(round(m.target)) + ' or more. ' +
          '"≈" marks a first figure, from a batch of 4 steps.';
      } else {
        const panel = panels[m.panel];
        panel.figure = m;
        panel.time.textContent = (m.rough ? '≈ ' : '') + format_us(m.us);
        panel.time.title = m.rough ? 'a first figure, from ' + m.calls + ' calls in ' + format_ms(m.ms)
                                   : 'the last batch: ' + m.calls + ' calls in ' + format_ms(m.ms);
        if (test.all_times_at === null && panels.every((p) => p.figure)) test.all_times_at = performance.now();
      }
    };
    // window.tubefx_test_clock, set by a test before the page loads: the
    // worker's clock rounded down to steps of that many milliseconds.
    timer.postMessage({ start: rgba, module: picked.script, coarse: Number(window.tubefx_test_clock) || 0 });
    document.addEventListener('visibilitychange', pause_timer);
  }

  function pause_timer() {
    if (timer) timer.postMessage({ pause: !running || document.hidden });
  }

  function tick(now) {
    if (!running) return;
    tick_tube(now);
    for (const panel of panels) if (panel.visible) draw(panel);
    requestAnimationFrame(tick);
  }

  function start() {
    if (running) return;
    running = true;
    if (tube.pause) play_tube(tube.playing);
    pause_timer();
    requestAnimationFrame(tick);
  }

  function stop() {
    running = false;
    pause_timer();
  }

  // ---- the tube ------------------------------------------------------------

  // The demo's tube (tube_panel.h): frames at the demo's 70 a second, by the
  // clock, whatever the display's rate; paused, "step" composes one.
  const tube_rate = 70;
  const tube = { box: null, canvas: null, ctx: null, image: null, number: null, pause: null, step: null,
                 playing: true, base: 0, shown: 0 };

  // The file XMetal.pcx into the module, decoded and stretched there.
  async function load_tube_texture() {
    const response = await fetch('XMetal.pcx');
    if (!response.ok) throw new Error('XMetal.pcx: ' + response.status + ' ' + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  function start_tube(file) {
    const ptr = M._web_tube_file(file.length);
    if (!ptr) throw new Error('XMetal.pcx is too large (' + file.length + ' bytes)');
    M.HEAPU8.set(file, ptr);
    const why = str(M._web_tube_load(file.length));
    if (why) throw new Error('XMetal.pcx: ' + why);
  }

  function paint_tube() {
    const ptr = M._web_tube_rgba();
    if (!tube.image || tube.image.data.buffer !== M.HEAPU8.buffer || tube.image.data.byteOffset !== ptr)
      tube.image = new ImageData(new Uint8ClampedArray(M.HEAPU8.buffer, ptr, W * H * 4), W, H);
    tube.ctx.putImageData(tube.image, 0, 0);
    tube.number.value = String(M._web_tube_count());
  }

  // The frames due by now, composed; only the last is painted.  After a
  // stall (a hidden tab) the tube goes on from where it was, not racing.
  function tick_tube(now) {
    if (!tube.playing) return;
    let due = Math.floor(((now - tube.base) * tube_rate) / 1000);
    if (due - tube.shown > 10) {
      tube.base = now - ((tube.shown + 1) * 1000) / tube_rate;
      due = tube.shown + 1;
    }
    if (due <= tube.shown) return;
    for (; tube.shown < due; tube.shown++) M._web_tube_frame();
    paint_tube();
  }

  function play_tube(playing) {
    tube.playing = playing;
    tube.pause.textContent = playing ? 'pause' : 'play';
    tube.pause.title = playing ? 'hold the frame shown' : 'go on at 70 frames a second';
    tube.step.disabled = playing;
    tube.base = performance.now();
    tube.shown = 0;
  }

  function step_tube() {
    if (tube.playing) return;
    M._web_tube_frame();
    paint_tube();
  }

  // The tube's panel, above the others: the picture at the largest whole
  // number of screen pixels per picture pixel that fits (page.css).
  function build_tube() {
    const box = el('article', 'tube');
    box.id = 'tube';
    const h2 = el('h2');
    h2.append(el('span', '', 'The demo, live'),
              el('code', '', 'tubefx_triangle16 · tubefx_rectfill16 · tubefx_trail_blend16'));
    const canvas = el('canvas');
    canvas.width = W;
    canvas.height = H;
    Object.assign(tube, { box, canvas, ctx: canvas.getContext('2d', { alpha: false }) });
    const note = el('p', 'note', 'tube_demo\'s frames, composed by the core as tube_demo_sdl2 composes them, 70 a ' +
                    'second: 112 textured triangles over a white box, then the fading trail, on a 512×512 ' +
                    'texture the core decoded from XMetal.pcx (tubefx_pcx_decode16) and stretched ' +
                    '(tubefx_stretch16). Both buffers start black; frame 1 is the first.');
    const foot = el('div', 'foot');
    const label = el('p', 'frame');
    tube.number = el('output');
    tube.number.id = 'tube-frame';
    label.append('frame ', tube.number);
    tube.pause = button('pause', '', () => play_tube(!tube.playing));
    tube.step = button('step', 'compose the next frame', step_tube);
    const buttons = el('span', 'buttons');
    buttons.append(tube.pause, tube.step);
    foot.append(label, buttons);
    const layout = el('div', 'layout');
    layout.append(h2, canvas, note, foot);
    box.append(layout);
    document.querySelector('#panels > header').after(box);
    play_tube(true);
    paint_tube();
  }

  // ---- the pen --------------------------------------------------------------

  // A pen event, in picture pixels as the module takes them (float); the
  // trace keeps what was sent since the last reset.
  function pen(panel, kind, x, y) {
    x = Math.fround(x);
    y = Math.fround(y);
    if (kind === 'down') M._web_pen_down(panel.index, x, y);
    else if (kind === 'move') M._web_pen_move(panel.index, x, y);
    else M._web_pen_up(panel.index);
    panel.trace.push(kind === 'up' ? [kind] : [kind, x, y]);
  }

  function picture_point(panel, e) {
    const r = panel.canvas.getBoundingClientRect();
    return [((e.clientX - r.left) * W) / r.width, ((e.clientY - r.top) * H) / r.height];
  }

  function listen_to_pen(panel) {
    const c = panel.canvas;
    c.classList.add('pen');
    c.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || panel.pointer !== null) return;
      if (e.isTrusted) c.setPointerCapture(e.pointerId);
      panel.pointer = e.pointerId;
      pen(panel, 'down', ...picture_point(panel, e));
      e.preventDefault();
    });
    c.addEventListener('pointermove', (e) => {
      if (e.pointerId !== panel.pointer) return;
      const events = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
      for (const one of events.length ? events : [e]) pen(panel, 'move', ...picture_point(panel, one));
    });
    const up = (e) => {
      if (e.pointerId !== panel.pointer) return;
      pen(panel, 'up');
      panel.pointer = null;
    };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
  }

  // ---- the panels -----------------------------------------------------------

  // The panel's picture as it starts (the pen panels with their first
  // drawing), or, with `bare`, a pen panel cleared to the bare texture.
  function reset(panel, bare) {
    (bare ? M._web_clear : M._web_reset)(panel.index);
    panel.trace = [];
    panel.pointer = null;
    paint(panel);
  }

  function show_input(panel, input) {
    input.out.value = String(M._web_get(panel.index, input.index));
    if (panel.swatch) {
      const v = (name) => M._web_get(panel.index, panel.inputs.find((i) => i.name === name).index);
      panel.swatch.style.background = 'rgb(' + v('red') + ',' + v('green') + ',' + v('blue') + ')';
    }
  }

  function button(text, title, action) {
    const b = el('button', '', text);
    b.type = 'button';
    b.title = title;
    b.addEventListener('click', action);
    return b;
  }

  // A panel: its heading, the routine's note, the canvas and, below it or
  // beside it where the panel is wide (page.css), the sliders and the time.
  function build_panel(index) {
    const name = str(M._web_panel_name(index)), depth = M._web_panel_depth(index);
    const box = el('article', 'panel');
    box.id = 'panel-' + name;
    box.dataset.panel = name;
    box.dataset.call = str(M._web_panel_call(index));
    const layout = el('div', 'layout');
    const h3 = el('h3');
    h3.append(el('code', '', str(M._web_panel_routine(index))),
              el('span', '', depth === 16 ? '16-bit, 5-6-5' : '32-bit, 8-8-8'));
    const canvas = el('canvas');
    canvas.width = W;
    canvas.height = H;
    const panel = {
      index, name, depth, box, canvas,
      ctx: canvas.getContext('2d', { alpha: false }),
      inputs: [], swatch: null, time: el('b', '', '…'), figure: null,
      visible: true, trace: [], pointer: null,
    };
    const controls = el('div', 'controls');
    const inputs = el('div', 'inputs');
    for (let i = 0; i < M._web_inputs(index); i++) {
      const input_name = str(M._web_input_name(index, i));
      const min = M._web_input_min(index, i), max = M._web_input_max(index, i);
      const slider = el('input');
      slider.type = 'range';
      slider.min = String(min);
      slider.max = String(max);
      slider.value = String(M._web_get(index, i));
      slider.id = name + '-' + input_name;
      const label = el('label', '', input_name.replace('_', ' '));
      label.htmlFor = slider.id;
      const input = { index: i, name: input_name, slider, out: el('output') };
      input.out.htmlFor = slider.id;
      const value = el('span', 'value');
      value.append(input.out, ' ', el('span', 'range', '(' + min + '–' + max + ')'));
      slider.addEventListener('input', () => {
        M._web_set(index, i, Number(slider.value));
        if (timer) timer.postMessage({ set: [index, i, M._web_get(index, i)] });
        show_input(panel, input);
      });
      panel.inputs.push(input);
      inputs.append(label, slider, value);
    }
    const foot = el('div', 'foot');
    const time = el('p', 'time');
    time.append('time per call (' + str(M._web_panel_call(index)) + '): ', panel.time);
    foot.append(time);
    if (panel.inputs.some((i) => i.name === 'red')) {
      panel.swatch = el('span', 'swatch');
      panel.swatch.title = 'colour';
      time.prepend(panel.swatch);
    }
    if (M._web_panel_pen(index)) {
      listen_to_pen(panel);
      const buttons = el('span', 'buttons');
      buttons.append(button('clear', 'back to the bare texture', () => reset(panel, true)),
                     button('reset', 'back to the first drawing', () => reset(panel, false)));
      foot.append(buttons);
    }
    controls.append(inputs, foot);
    layout.append(h3, el('p', 'note', str(M._web_panel_note(index))), canvas, controls);
    box.append(layout);
    for (const input of panel.inputs) show_input(panel, input);
    return panel;
  }

  // Every panel in one grid, after the page's heading: as many columns as
  // the width holds (page.css).
  function build() {
    const main = document.getElementById('panels');
    for (let p = 0; p < M._web_panels(); p++) {
      const panel = build_panel(p);
      main.append(panel.box);
      panels.push(panel);
      by_name.set(panel.name, panel);
      paint(panel);
    }
    if ('IntersectionObserver' in window) {
      const seen = new IntersectionObserver((entries) => {
        for (const e of entries) by_name.get(e.target.closest('.panel').dataset.panel).visible = e.isIntersecting;
      });
      for (const panel of panels) seen.observe(panel.canvas);
    }
  }

  // ---- for tests: window.tubefx_test ----------------------------------------

  function fnv1a(pixels) {
    let h = 0x811c9dc5;
    for (const p of pixels) {
      h = Math.imul(h ^ (p & 255), 16777619);
      h = Math.imul(h ^ (p >> 8), 16777619);
    }
    return (h >>> 0).toString(16).padStart(8, '0');
  }

  function get(name) {
    const panel = by_name.get(name);
    if (!panel) throw new Error('no panel ' + name);
    return panel;
  }

  Object.assign(test, {
    panels: () => panels.map((p) => p.name),
    // The tube's frame n (1 is the first), composed from the start (from
    // the frame shown when that is not past n) and shown: 64,000 5-6-5
    // pixels, row by row.
    tube_frame(n) {
      if (!(n >= 1)) throw new Error('tube frames count from 1');
      if (M._web_tube_count() > n) M._web_tube_reset();
      while (M._web_tube_count() < n) M._web_tube_frame();
      paint_tube();
      return new Uint16Array(M.HEAPU8.buffer, M._web_tube_pixels(), W * H).slice();
    },
    // FNV-1a (32 bits) of tube_frame(n)'s pixels as little-endian bytes, for
    // each n from 1 to last in turn (tubefx_web_reference tube prints the same).
    tube_hashes(last) {
      const out = [];
      for (let n = 1; n <= last; n++) out.push(fnv1a(test.tube_frame(n)));
      return out;
    },
    // The tube's controls as a person uses them: 'pause' (or 'play') and 'step'.
    tube_click: (which) => (which === 'step' ? tube.step : tube.pause).click(),
    tube_shown: () => ({ frame: Number(tube.number.value), playing: tube.playing, label: tube.pause.textContent,
                         step_disabled: tube.step.disabled }),
    inputs: (name) => get(name).inputs.map((i) => i.name),
    // Stops the frames and the timing (a test then draws with frame()).
    stop,
    start,
    // Sets an input through its slider, as a person would; returns the value
    // the panel took (the slider's range clamps).
    set(name, input_name, value) {
      const panel = get(name);
      const input = panel.inputs.find((i) => i.name === input_name);
      if (!input) throw new Error(name + ' has no input ' + input_name);
      input.slider.value = String(value);
      input.slider.dispatchEvent(new Event('input', { bubbles: true }));
      return M._web_get(panel.index, input.index);
    },
    defaults(name) {
      const panel = get(name);
      M._web_defaults(panel.index);
      for (const input of panel.inputs) {
        const value = M._web_get(panel.index, input.index);
        input.slider.value = String(value);
        show_input(panel, input);
        if (timer) timer.postMessage({ set: [panel.index, input.index, value] });
      }
    },
    reset: (name) => reset(get(name), false),
    clear: (name) => reset(get(name), true),
    // A stroke through the canvas's pointer handlers: points in picture
    // pixels, [[x, y], ...], sent as pointerdown, pointermoves, pointerup.
    stroke(name, points) {
      const panel = get(name);
      const r = panel.canvas.getBoundingClientRect();
      const event = (type, [x, y], buttons) =>
        new PointerEvent(type, {
          pointerId: 41, pointerType: 'mouse', isPrimary: true, bubbles: true, cancelable: true,
          button: type === 'pointermove' ? -1 : 0, buttons,
          clientX: r.left + (x * r.width) / W, clientY: r.top + (y * r.height) / H,
        });
      points.forEach((p, i) => panel.canvas.dispatchEvent(event(i ? 'pointermove' : 'pointerdown', p, 1)));
      panel.canvas.dispatchEvent(event('pointerup', points[points.length - 1], 0));
    },
    // The pen events the panel passed on since its last reset.
    trace: (name) => get(name).trace,
    // One frame of the panel onto its canvas, as the animation draws it.
    frame: (name) => draw(get(name)),
    // The time per call shown on each panel, in microseconds (null: none yet).
    times: () => Object.fromEntries(panels.map((p) => [p.name, p.figure ? p.figure.us : null])),
    // The worker's last figure of each panel: {us, rough, ms, calls} (null:
    // none yet); test.clock has the clock's step and the batches' length.
    figures: () => Object.fromEntries(panels.map((p) => [p.name, p.figure])),
    // Times the panels' calls now: each panel a batch of about `ms`
    // milliseconds a round, the panels taking turns; the median time per
    // call of `rounds` rounds, in microseconds.
    time(names, rounds, ms) {
      const chosen = names.map(get);
      const calls = chosen.map((panel) => {
        let n = 1;
        while (batch_ms(panel, n) < ms && n < 1 << 24) n *= 2;
        return n;
      });
      const per_call = chosen.map(() => []);
      for (let r = 0; r < rounds; r++)
        chosen.forEach((panel, i) => per_call[i].push((batch_ms(panel, calls[i]) * 1000) / calls[i]));
      return Object.fromEntries(chosen.map((panel, i) => [panel.name, median(per_call[i])]));
    },
  });

  // ---- start ----------------------------------------------------------------

  (async function () {
    try {
      const [module, rgba, pcx] = await Promise.all([
        load_script(picked.script).then(() => {
          if (typeof tubefx_web !== 'function') throw new Error('the module ' + picked.script + ' did not load');
          return tubefx_web();
        }),
        load_texture(), load_tube_texture()]);
      M = module;
      M.HEAPU8.set(rgba, M._web_texture());
      M._web_start();
      start_tube(pcx);
      build_tube();
      build();
      start_timer(rgba);
      const path = str(M._web_core_path());
      test.build.path = path;
      status.textContent = 'tubefx ' + str(M._web_core_version()) + ' compiled to WebAssembly, running ' +
                           (picked.simd ? 'WebAssembly SIMD128' : 'plain WebAssembly') + ' (path ' + path + '): ' +
                           picked.script + ', ' + picked.why + '.';
      start();
      test.ready = true;
    } catch (e) {
      say('The page could not start: ' + e.message);
      test.failed = String(e.message);
      console.error(e);
    }
  })();
})();
