#!/usr/bin/env bash
# Runs a libFuzzer harness of the texture load (fuzz_load_fitted, or the
# core's decoder, fuzz_pcx) for TUBEFX_FUZZ_SECONDS (default 60) on the seed
# files and the regressions.  Fails on a crash, hang, leak or
# out-of-memory; the input that caused it is kept in <build>/findings/.  New
# inputs go to a scratch corpus, <build>/corpus; the seeds and the
# regressions are only read.  The log is <build>/fuzz.log.
#
#   run_fuzz.sh <fuzzer> <seed dir> <regressions dir> <build dir>
set -euo pipefail
fuzzer=$1 seeds=$2 regressions=$3 build=$4
name=$(basename "$fuzzer")
seconds=${TUBEFX_FUZZ_SECONDS:-60}

[[ "${LSAN_OPTIONS:-}" == *suppressions=* ]] ||
   { echo "run_fuzz: no LeakSanitizer suppressions in LSAN_OPTIONS: run it with ctest --preset fuzz" >&2; exit 1; }

corpus=$build/corpus
findings=$build/findings
mkdir -p "$corpus" "$findings"
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
   -artifact_prefix="$findings/" "$corpus" "$seeds" "$regressions" >"$build/fuzz.log" 2>&1 || status=$?
grep -E "^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)" \
   "$build/fuzz.log" || true
if [ "$status" -ne 0 ]; then
   tail -n 60 "$build/fuzz.log" >&2
   echo "fuzz: $name failed (status $status); the input is in $findings/:" >&2
   ls -l "$findings" >&2
   echo "fix the checks in src/effects/core/pcx.cpp or the decoder and add the file to tests/fuzz/regressions/" >&2
   exit 1
fi
echo "fuzz: $name: no finding in $seconds s"
