#!/usr/bin/python3
"""The core's row and point routines in a browser beside the same routines
natively, on one core of this machine, in one run (scripts/bench_web.sh
builds what it needs and calls this).

    bench_web.py BUILD_WEB BENCH_EFFECTS [--sessions N] [--cpu N] [--batch-ms MS]
                 [--sizes 320x200,1920x1080,3840x2160] [--routines mix16,tint16,...]

BUILD_WEB is the preset web's build (its bench/ holds bench_web.html and
the modules of bench/bench_web.cpp, plain and SIMD); BENCH_EFFECTS the
native Google Benchmark program.  Each session runs, pinned to one core,
bench_effects on the paths off, sse2 and avx2 (the median of its
interleaved repetitions), then the page in headless Chromium pinned to the
same core with the plain build and with the SIMD build (in turn, their order
swapped every session): each routine's calls in batches of at least
--batch-ms milliseconds, far beyond the browser's clock step, the median of
5 batches.  A figure is the median of the sessions'; the ratio's range is
the lowest and highest of the sessions' own ratios.  --routines times only
the routines named (all by default).
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'install', 'web'))
import browser_test  # noqa: E402  (the browser and the server)

ROUTINES = ['trail_blend16', 'mix16', 'mix32', 'tint16', 'tint32', 'smear_rows16', 'smear_rows32',
            'corner_fade16', 'corner_fade32', 'sample_wrap_row16', 'sample_wrap_row32', 'splats16', 'splats32',
            'aa_line16', 'aa_line32']
NATIVE_PATHS = ['off', 'sse2', 'avx2']
BUILDS = [('plain', '0'), ('simd', '1')]


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def native_session(bench, cpu, sizes, routines, scratch):
    """{(routine, size, path): µs}: one run of bench_effects."""
    out = os.path.join(scratch, 'native.json')
    # (Google Benchmark's regular expressions take no escaped brackets.)
    pattern = '^tubefx.(%s).:(%s)/(%s)$' % ('|'.join(NATIVE_PATHS), '|'.join(routines), '|'.join(sizes))
    subprocess.run(['taskset', '-c', str(cpu), bench, '--benchmark_filter=' + pattern,
                    '--benchmark_repetitions=7', '--benchmark_min_time=0.05',
                    '--benchmark_enable_random_interleaving=true', '--benchmark_display_aggregates_only=true',
                    '--benchmark_out=' + out, '--benchmark_out_format=json'],
                   check=True, stdout=subprocess.DEVNULL, env={**os.environ, 'TUBEFX_BENCH_EVERY_PATH': '1'})
    to_us = {'ns': 1e-3, 'us': 1.0, 'ms': 1e3, 's': 1e6}
    figures = {}
    for b in json.load(open(out))['benchmarks']:
        if b.get('aggregate_name') != 'median':
            continue
        if b.get('error_occurred'):
            raise RuntimeError('%s: %s' % (b['run_name'], b.get('error_message')))
        who, rest = b['run_name'].split(':', 1)
        routine, size = rest.split('/')
        figures[(routine, size, who[len('tubefx['):-1])] = b['real_time'] * to_us[b['time_unit']]
    return figures


def browser_session(browser, url, simd, sizes, routines, batch_ms):
    """{(routine, size): µs} of one build in the page, and its path."""
    browser.call('Page.navigate', url=url + '?simd=' + simd)
    if browser.wait_for('window.bench_page && (bench_page.ready || bench_page.failed)', 60) is not True:
        raise RuntimeError('the bench page did not start: %r' % browser.evaluate('window.bench_page'))
    page = browser.evaluate('bench_page')
    figures = {}
    for size in sizes:
        w, h = map(int, size.split('x'))
        for routine in routines:
            got = browser.evaluate('bench_page.time(%s, %d, %d, %g, 5)' % (json.dumps(routine), w, h, batch_ms))
            if got is None:
                continue
            if got['shortest_ms'] < 0.8 * batch_ms:
                raise RuntimeError('%s %s: a batch of %.1f ms' % (routine, size, got['shortest_ms']))
            figures[(routine, size)] = got['us']
    return figures, page


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('build_web')
    parser.add_argument('bench_effects')
    parser.add_argument('--sessions', type=int, default=3)
    parser.add_argument('--cpu', type=int, help='the core for everything (default: the idlest)')
    parser.add_argument('--batch-ms', type=float, default=50.0)
    parser.add_argument('--sizes', default='320x200,1920x1080,3840x2160')
    parser.add_argument('--routines', default=','.join(ROUTINES))
    args = parser.parse_args()
    sizes = args.sizes.split(',')
    routines = args.routines.split(',')
    unknown = [r for r in routines if r not in ROUTINES]
    if unknown:
        sys.exit('bench_web.py: no routine %s (the routines: %s)' % (', '.join(unknown), ', '.join(ROUTINES)))
    cpu = args.cpu if args.cpu is not None else browser_test.idlest_cpu()
    bench_dir = os.path.join(os.path.abspath(args.build_web), 'bench')
    for f in ('bench_web.html', 'bench_web.wasm', 'bench_web_simd.wasm'):
        if not os.path.exists(os.path.join(bench_dir, f)):
            sys.exit('bench_web.py: %s is missing: build the preset web first' % os.path.join(bench_dir, f))

    server = browser_test.serve(bench_dir)
    url = 'http://127.0.0.1:%d/bench_web.html' % server.server_address[1]
    scratch = tempfile.mkdtemp(prefix='tubefx-bench-web-')
    profile = os.path.join(scratch, 'profile')
    os.makedirs(profile)
    native, web, paths = {}, {}, {}
    browser = browser_test.Browser(profile, 800, 600, cpu)
    try:
        for session in range(args.sessions):
            print('bench_web.py: session %d of %d on core %d' % (session + 1, args.sessions, cpu),
                  file=sys.stderr, flush=True)
            for key, us in native_session(args.bench_effects, cpu, sizes, routines, scratch).items():
                native.setdefault(key, []).append(us)
            for build, simd in (BUILDS if session % 2 == 0 else BUILDS[::-1]):
                figures, page = browser_session(browser, url, simd, sizes, routines, args.batch_ms)
                paths[build] = page['path']
                step = page['step']
                for (routine, size), us in figures.items():
                    web.setdefault((routine, size, build), []).append(us)
    finally:
        browser.close()
        server.shutdown()
    version = subprocess.run(['chromium', '--version'], capture_output=True, text=True).stdout.strip()
    print('Core %d; %d sessions; browser batches of %g ms or more (the clock steps by %g ms), the median of 5; '
          'wasm plain: path %s, wasm simd: path %s; %s. Times in µs a call.' % (
              cpu, args.sessions, args.batch_ms, step, paths.get('plain'), paths.get('simd'), version))
    print()
    print('| routine | size | native off | native sse2 | native avx2 | wasm plain | wasm simd | '
          'wasm simd / native sse2 |')
    print('|---|---|---:|---:|---:|---:|---:|---:|')

    def fmt(us):
        return '%.2f' % us if us < 10 else '%.1f' % us if us < 100 else '%.0f' % us

    for size in sizes:
        for routine in routines:
            if (routine, size, 'simd') not in web:
                continue
            n = {p: native.get((routine, size, p)) for p in NATIVE_PATHS}
            plain, simd = web[(routine, size, 'plain')], web[(routine, size, 'simd')]
            sse2 = native.get((routine, size, 'sse2'))
            ratio = '–'
            if sse2:
                ratios = [s / n2 for s, n2 in zip(simd, sse2)]
                ratio = '%.2f (%.2f–%.2f)' % (median(simd) / median(sse2), min(ratios), max(ratios))
            print('| %s | %s | %s | %s | %s | %s | %s | %s |' % (
                routine, size, *(fmt(median(n[p])) if n[p] else '–' for p in NATIVE_PATHS),
                fmt(median(plain)), fmt(median(simd)), ratio))


if __name__ == '__main__':
    main()
