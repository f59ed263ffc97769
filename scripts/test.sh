#!/usr/bin/env bash
# Builds everything and runs every test, through the CMake presets, so that
# each step is a command a developer can run by hand:
#   release    the whole suite (build-release/)
#   core       the core alone, built without Allegro 4 (-DTUBEFX_ALLEGRO=OFF),
#              its tests and its install (build-core/)
#   nosimd     again, the toolkit built without its SIMD bodies (build-nosimd/)
#   avx512emu  the tests of the SIMD paths, the AVX-512 kernels emulated on
#              AVX2 with SIMDe, so that a CPU without AVX-512 checks them too
#              (build-avx512emu/); skipped on a CPU without AVX2
#   fuzz       the fuzzers for a minute, at once (clang, build-fuzz/): the
#              texture load's, and the core's on every path, also against a
#              checked build with the AVX-512 path emulated
#   sanitize   the whole suite with AddressSanitizer and
#              UndefinedBehaviorSanitizer, no recovery (build-sanitize/)
#   web        the core compiled to WebAssembly, its page in headless
#              Chromium against the native core (build-web/)
#   wasm       the core's tests compiled to WebAssembly without SIMD128, on
#              Node.js (build-wasm/)
#   wasm-simd  again with SIMD128, the wasm path (build-wasm-simd/)
# then the picture and benchmark commands of the README and docs/, the
# Debian packages (scripts/package.sh: lintian, and a fresh Debian root that
# installs them) and the aarch64 cross build under qemu
# (scripts/test_arm64.sh).
#
# The whole output goes to build-logs/test.log (each step's also to
# build-logs/<step>.log, CTest's results to build-logs/<step>.xml); the
# terminal gets a line per step, the end of a failed step's output, and a
# summary: each step's passed, failed and skipped tests, with each skipped
# test's reason, and a last line "N passed, N failed".  Exits non-zero when
# any step failed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages test
need_packages web
need_packages wasm
need_packages package
need_packages cross

logs=$PWD/build-logs
rm -rf "$logs"
mkdir -p "$logs"
log=$logs/test.log
echo "scripts/test.sh: the whole output is in $log"

steps=()
failed=0
# run NAME COMMAND...: one step, its output in the logs.
run() {
   local name=$1 start=$SECONDS status=ok
   shift
   echo "== $name: $*" | tee -a "$log"
   if ! "$@" 2>&1 | tee "$logs/$name.log" >>"$log"; then
      status=failed
      failed=1
   fi
   echo "   $status in $((SECONDS - start)) s" | tee -a "$log"
   if [ "$status" = failed ]; then
      echo "   the end of its output ($logs/$name.log):"
      tail -n 60 "$logs/$name.log" | sed 's/^/   | /'
   fi
   steps+=("$name=$status")
}

# preset NAME: configure, build and test one preset.
preset() {
   cmake --preset "$1" && cmake --build --preset "$1" && ctest --preset "$1" --output-junit "$logs/$1.xml"
}

for p in release core nosimd avx512emu fuzz sanitize web wasm wasm-simd; do
   if [ "$p" = avx512emu ] && ! grep -qw avx2 /proc/cpuinfo; then
      echo "== $p: skipped, this CPU has no AVX2 to emulate AVX-512 on" | tee -a "$log"
      continue
   fi
   run "$p" preset "$p"
done

# The picture and benchmark commands of the README and docs/ in their short
# settings.
run readme tests/install/readme_commands.sh build-release

# The Debian packages: built, lintian, and installed in a fresh Debian root.
run packages scripts/package.sh

# The cross build for 64-bit ARM, its suite under qemu-aarch64 and the
# gallery compared with the host's (in build-arm64/).
run arm64 env CTEST_JUNIT="$logs/arm64.xml" scripts/test_arm64.sh

echo
echo "== summary"
/usr/bin/python3 scripts/test_summary.py "$logs" "${steps[@]}" | tee -a "$log"
exit "$failed"
