// The page's time per call, measured in a worker of its own (page.js starts
// it) so that long batches of calls never hold up the frames.  The worker
// runs a second copy of the page's module (the build the page chose,
// tubefx_web_simd.js or tubefx_web.js) on the same texture and inputs, and
// times each panel's routine in turn.
//
// performance.now() moves in steps: a few microseconds where the page is
// cross-origin isolated, 0.1 ms or 1 ms where it is not, and some browsers
// add jitter to where the steps fall.  A batch timed with such a clock is
// off by up to a step, so the worker measures the step first and times
// batches of at least 100 steps (and 10 ms): each is then within about 1 %.
// The first figure of a panel comes from a short batch of 4 steps or more,
// so that every panel shows a time at once; the long batches replace it.
//
// Messages in:  {start: RGBA bytes of the texture, module: the module's
//               script, coarse: ms}  (coarse: a test's clock,
//               performance.now() rounded down to that step; 0 for the
//               browser's own)
//               {set: [panel, input, value]}   an input changed on the page
//               {pause: true or false}
// Messages out: {step, target}                 the clock's step and the
//                                              long batches' length, in ms
//               {panel, us, rough, ms, calls}  a panel's time per call (µs),
//                                              rough for a first figure;
//                                              the last batch's ms and calls
//               {error}
'use strict';

const max_calls = 1 << 24;
const kept = 5;                   // the figure shown: the median of the last 5 long batches

let M = null;
let coarse = 0, step = 0, target = 0;
let paused = false, pending = null;
let state = [];                   // per panel: {rough, calls, figures}
let next = 0;
const early = [];                 // inputs set before the module was ready

function now() {
  const t = performance.now();
  return coarse ? Math.floor(t / coarse) * coarse : t;
}

// The clock's step: the median of 9 gaps between one reading that moved
// and the next (the median, so that a gap in which the worker was held up
// does not count).
function clock_step() {
  const gaps = [];
  for (let i = 0; i < 9; i++) {
    let t0 = now(), t1, t2;
    while ((t1 = now()) === t0);
    while ((t2 = now()) === t1);
    gaps.push(t2 - t1);
  }
  return median(gaps);
}

function batch_ms(panel, calls) {
  M._web_prepare(panel);
  const t0 = now();
  M._web_repeat(panel, calls);
  return now() - t0;
}

function median(values) {
  const v = values.slice().sort((a, b) => a - b);
  return v[v.length >> 1];
}

function calls_for(ms, calls, wanted) {
  return Math.max(1, Math.min(max_calls, Math.ceil((calls * wanted) / Math.max(ms, step))));
}

// The first figure: batches of more and more calls until one lasts 4 steps.
function first_figure(panel) {
  const s = state[panel];
  let calls = 1, ms = batch_ms(panel, calls);
  while (ms < 4 * step && calls < max_calls) {
    calls = Math.min(max_calls, calls * (ms < step ? 8 : 2));
    ms = batch_ms(panel, calls);
  }
  s.rough = (ms * 1000) / calls;
  s.calls = calls_for(ms, calls, target);
  postMessage({ panel, us: s.rough, rough: true, ms, calls });
  return 0;
}

// One long batch; a batch that fell short of 50 steps (the calls' time
// changed) only sizes the next one.
function long_batch(panel) {
  const s = state[panel];
  const calls = s.calls, ms = batch_ms(panel, calls);
  s.calls = calls_for(ms, calls, target);
  if (ms < 50 * step) return ms;
  s.figures.push((ms * 1000) / calls);
  if (s.figures.length > kept) s.figures.shift();
  postMessage({ panel, us: median(s.figures), rough: false, ms, calls });
  return ms;
}

// One batch, then a rest as long as it, so that the worker keeps a core at
// most half busy.  Panels without a figure (at the start, or after an input
// changed) go first.
function run() {
  pending = null;
  if (paused) return;
  let panel = state.findIndex((s) => s.rough === null);
  let rest = 0;
  if (panel >= 0) {
    rest = first_figure(panel);
  } else {
    panel = next;
    next = (next + 1) % state.length;
    rest = long_batch(panel);
  }
  pending = setTimeout(run, rest);
}

function wake() {
  if (!paused && M && pending === null) pending = setTimeout(run, 0);
}

function apply([panel, input, value]) {
  M._web_set(panel, input, value);
  state[panel].rough = null;
  state[panel].figures = [];
}

onmessage = async (e) => {
  const m = e.data;
  if (m.start) {
    try {
      importScripts(m.module);
      const module = await tubefx_web();
      module.HEAPU8.set(m.start, module._web_texture());
      module._web_start();
      coarse = m.coarse || 0;
      step = clock_step();
      target = Math.max(100 * step, 10);
      state = Array.from({ length: module._web_panels() }, () => ({ rough: null, calls: 1, figures: [] }));
      M = module;
      for (const set of early.splice(0)) apply(set);
      postMessage({ step, target });
      wake();
    } catch (err) {
      postMessage({ error: String((err && err.message) || err) });
    }
  } else if (m.set) {
    if (M) apply(m.set);
    else early.push(m.set);
  } else if ('pause' in m) {
    paused = m.pause;
    if (paused && pending !== null) {
      clearTimeout(pending);
      pending = null;
    }
    wake();
  }
};
