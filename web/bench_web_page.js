// The page of tools/bench_web.py: loads the benchmark's module (bench_web.cpp)
// in the build the address names, ?simd=1 the SIMD one (bench_web_simd.js),
// else the plain one (bench_web.js), and gives window.bench_page.time(), which
// the tool calls through the browser's DevTools protocol.
'use strict';

(function () {
  const simd = new URLSearchParams(location.search).get('simd') === '1';
  const script = simd ? 'bench_web_simd.js' : 'bench_web.js';
  const page = (window.bench_page = { ready: false, failed: '', script, path: null, step: null });
  let M = null;

  function median(values) {
    const v = values.slice().sort((a, b) => a - b);
    return v[v.length >> 1];
  }

  // The clock's step: the median of 9 gaps between one reading that moved
  // and the next.
  function clock_step() {
    const gaps = [];
    for (let i = 0; i < 9; i++) {
      const t0 = performance.now();
      let t1, t2;
      while ((t1 = performance.now()) === t0);
      while ((t2 = performance.now()) === t1);
      gaps.push(t2 - t1);
    }
    return median(gaps);
  }

  function batch_ms(calls) {
    const t0 = performance.now();
    M._bench_run(calls);
    return performance.now() - t0;
  }

  // op at w x h: calls in batches of at least `ms` milliseconds, and the
  // median time per call of `batches` such batches, in microseconds; null
  // where op is not timed at that size.  The calls are sized from batches
  // of more and more calls, then from two batches of the full length (the
  // warm-up: the browser compiles a module's hot functions again, faster,
  // after their first runs); a batch that falls short sizes the next one
  // and is not counted.
  page.time = (op, w, h, ms, batches) => {
    const index = [...Array(M._bench_ops()).keys()].find((i) => M.UTF8ToString(M._bench_op(i)) === op);
    if (index === undefined) throw new Error('no routine ' + op);
    if (!M._bench_setup(index, w, h)) return null;
    const sized = (calls, took) => Math.max(1, Math.ceil((calls * ms * 1.1) / Math.max(took, 1e-3)));
    let calls = 1, took = batch_ms(calls);
    while (took < ms / 4) {
      calls *= took < ms / 64 ? 8 : 2;
      took = batch_ms(calls);
    }
    for (let warm = 0; warm < 2; warm++) calls = sized(calls, batch_ms(calls));
    const per_call = [], lengths = [];
    for (let tries = 0; per_call.length < batches && tries < 4 * batches; tries++) {
      const t = batch_ms(calls);
      if (t < ms) {
        calls = sized(calls, t);
        continue;
      }
      per_call.push((t * 1000) / calls);
      lengths.push(t);
    }
    if (per_call.length < batches) throw new Error(op + ' ' + w + 'x' + h + ': no steady batch length');
    return { us: median(per_call), calls, shortest_ms: Math.min(...lengths), all: per_call };
  };

  const status = document.getElementById('status');
  const tag = document.createElement('script');
  tag.src = script;
  tag.onerror = () => {
    page.failed = script + ' did not load';
    status.textContent = page.failed;
  };
  tag.onload = async () => {
    try {
      M = await bench_web();
      page.path = M.UTF8ToString(M._bench_path());
      page.step = clock_step();
      status.textContent = script + ', path ' + page.path + ', clock step ' + page.step + ' ms';
      page.ready = true;
    } catch (e) {
      page.failed = String(e.message || e);
      status.textContent = page.failed;
    }
  };
  document.head.append(tag);
})();
