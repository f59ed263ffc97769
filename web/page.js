// The page: one panel per routine and depth of the tubefx core.  The
// WebAssembly module (recipe.cpp with the core) computes every picture;
// this file builds the panels from the module's description of them, runs
// the frames at the display's rate, times the calls and passes the pen
// strokes on.  window.tubefx_test lets a test drive it (tests/install/web/).
'use strict';

(function () {
  const W = 320, H = 200;                      // recipe.h: web_w, web_h
  const texture_w = 384, texture_h = 320;      // recipe.h: web_tex_w, web_tex_h
  const status = document.getElementById('status');
  const message = document.getElementById('message');

  function say(text) {
    message.textContent = text;
    message.hidden = false;
    status.textContent = '';
  }

  const test = (window.tubefx_test = { ready: false, failed: '' });

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This page runs the tubefx core as WebAssembly, and this browser has no WebAssembly ' +
        '(or has it turned off), so it cannot show anything.');
    test.failed = 'no WebAssembly';
    return;
  }

  let M = null;                // the module
  const panels = [];           // in the module's order
  const by_name = new Map();
  let running = false, next_timed = 0, image = null;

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

  // Milliseconds for `calls` calls of the panel's routine (performance.now()
  // moves in steps as coarse as 0.1 ms: batches of many calls).
  function batch_ms(panel, calls) {
    M._web_prepare(panel.index);
    const t0 = performance.now();
    M._web_repeat(panel.index, calls);
    return performance.now() - t0;
  }

  // One batch of the panel's calls, sized to take 2 to 8 ms; the shown time
  // is the median of the last 15.
  function time_once(panel) {
    const calls = panel.calls;
    const ms = batch_ms(panel, calls);
    if (ms < 2) {
      panel.calls = Math.min(calls * (ms < 0.3 ? 8 : 2), 1 << 24);
      return;
    }
    if (ms > 8 && calls > 1) panel.calls = Math.max(1, Math.floor(calls / 2));
    panel.samples.push((ms * 1000) / calls);
    if (panel.samples.length > 15) panel.samples.shift();
    panel.time.textContent = format_us(median(panel.samples));
  }

  function tick() {
    if (!running) return;
    for (const panel of panels) if (panel.visible) draw(panel);
    time_once(panels[next_timed]);
    next_timed = (next_timed + 1) % panels.length;
    requestAnimationFrame(tick);
  }

  function start() {
    if (running) return;
    running = true;
    requestAnimationFrame(tick);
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

  function reset(panel) {
    M._web_reset(panel.index);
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

  function build_panel(index, row) {
    const name = str(M._web_panel_name(index)), depth = M._web_panel_depth(index);
    const box = el('article', 'panel');
    box.id = 'panel-' + name;
    box.dataset.panel = name;
    box.dataset.call = str(M._web_panel_call(index));
    const h3 = el('h3');
    h3.append(el('code', '', str(M._web_panel_routine(index))),
              el('span', '', depth === 16 ? '16-bit, 5-6-5' : '32-bit, 8-8-8'));
    const canvas = el('canvas');
    canvas.width = W;
    canvas.height = H;
    const panel = {
      index, name, depth, box, canvas,
      ctx: canvas.getContext('2d', { alpha: false }),
      inputs: [], swatch: null, time: el('b', '', '…'),
      calls: 1, samples: [], visible: true, trace: [], pointer: null,
    };
    const inputs = el('div', 'inputs');
    for (let i = 0; i < M._web_inputs(index); i++) {
      const input_name = str(M._web_input_name(index, i));
      const slider = el('input');
      slider.type = 'range';
      slider.min = String(M._web_input_min(index, i));
      slider.max = String(M._web_input_max(index, i));
      slider.value = String(M._web_get(index, i));
      slider.id = name + '-' + input_name;
      const label = el('label', '', input_name.replace('_', ' '));
      label.htmlFor = slider.id;
      const input = { index: i, name: input_name, slider, out: el('output') };
      slider.addEventListener('input', () => {
        M._web_set(index, i, Number(slider.value));
        panel.samples = [];
        show_input(panel, input);
      });
      panel.inputs.push(input);
      inputs.append(label, slider, input.out);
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
      const clear = el('button', '', 'clear');
      clear.addEventListener('click', () => reset(panel));
      foot.append(clear);
    }
    box.append(h3, canvas, inputs, foot);
    row.append(box);
    for (const input of panel.inputs) show_input(panel, input);
    return panel;
  }

  function build() {
    const main = document.getElementById('panels');
    const rows = new Map();
    for (let p = 0; p < M._web_panels(); p++) {
      const group = str(M._web_panel_name(p)).replace(/(16|32)$/, '');
      if (!rows.has(group)) {
        const section = el('section', 'routine');
        section.append(el('h2', '', group.replace('_', ' ')), el('p', '', str(M._web_panel_note(p))));
        const row = el('div', 'row');
        section.append(row);
        main.append(section);
        rows.set(group, row);
      }
      const panel = build_panel(p, rows.get(group));
      panels.push(panel);
      by_name.set(panel.name, panel);
      paint(panel);
    }
    if ('IntersectionObserver' in window) {
      const seen = new IntersectionObserver((entries) => {
        for (const e of entries) by_name.get(e.target.parentNode.dataset.panel).visible = e.isIntersecting;
      });
      for (const panel of panels) seen.observe(panel.canvas);
    }
  }

  // ---- for tests: window.tubefx_test ----------------------------------------

  function get(name) {
    const panel = by_name.get(name);
    if (!panel) throw new Error('no panel ' + name);
    return panel;
  }

  Object.assign(test, {
    panels: () => panels.map((p) => p.name),
    inputs: (name) => get(name).inputs.map((i) => i.name),
    // Stops the frames and the timing (a test then draws with frame()).
    stop: () => { running = false; },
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
        input.slider.value = String(M._web_get(panel.index, input.index));
        show_input(panel, input);
      }
    },
    reset: (name) => reset(get(name)),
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
    times: () => Object.fromEntries(panels.map((p) => [p.name, p.samples.length ? median(p.samples) : null])),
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
      if (typeof tubefx_web !== 'function') throw new Error('the module tubefx_web.js did not load');
      const [module, rgba] = await Promise.all([tubefx_web(), load_texture()]);
      M = module;
      M.HEAPU8.set(rgba, M._web_texture());
      M._web_start();
      build();
      status.textContent = 'tubefx ' + str(M._web_core_version()) + ' compiled to WebAssembly; ' +
                           'SIMD path ' + str(M._web_core_path()) + ' (the plain loops).';
      start();
      test.ready = true;
    } catch (e) {
      say('The page could not start: ' + e.message);
      test.failed = String(e.message);
      console.error(e);
    }
  })();
})();
