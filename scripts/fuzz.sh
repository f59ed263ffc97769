#!/usr/bin/env bash
# Builds the texture load's libFuzzer harness with clang (build-fuzz/) and
# runs it for the given seconds (default 60) on the seed files and
# tests/fuzz/regressions.  Fails on a crash, hang, leak or out-of-memory;
# the input that caused it is kept in build-fuzz/findings/.
#   scripts/fuzz.sh [seconds] [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}

mkdir -p "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
   -DTUBEFX_FUZZ=ON -DTUBEFX_SANITIZE=ON -DTUBEFX_TESTS=OFF >"$build/configure.log" 2>&1 ||
   { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$(nproc)" --target fuzz_load_fitted fuzz_corpus

# New inputs go to a scratch corpus; the seeds and the regressions are read only.
corpus=$build/corpus
findings=$build/findings
mkdir -p "$corpus" "$findings"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
status=0
"$build/tests/fuzz/fuzz_load_fitted" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
   -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$build/tests/fuzz/seeds" tests/fuzz/regressions \
   >"$build/fuzz.log" 2>&1 || status=$?
grep -E "^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)" \
   "$build/fuzz.log" || true
if [ "$status" -ne 0 ]; then
   tail -n 60 "$build/fuzz.log" >&2
   echo "fuzz: fuzz_load_fitted failed (status $status); the input is in $findings/:" >&2
   ls -l "$findings" >&2
   echo "fix the check in src/effects/load_fitted.cpp and add the file to tests/fuzz/regressions/" >&2
   exit 1
fi
echo "fuzz: no finding in $seconds s"
