#!/usr/bin/env bash
# Runs a libFuzzer harness for TUBEFX_FUZZ_SECONDS (default 60) on its seeds
# and regressions.  Fails on a crash, hang, leak, out-of-memory or a finding
# of the harness's own; the input that caused it is kept in
# <build>/findings/<name>/.  New inputs go to a scratch corpus,
# <build>/corpus/<name>; the seeds and the regressions are only read.  The
# log is <build>/fuzz-<name>.log.
#
#   run_fuzz.sh <name> <fuzzer> <build dir> <what to do on a finding> <corpus dir>...
set -euo pipefail
name=$1 fuzzer=$2 build=$3 hint=$4
shift 4
seconds=${TUBEFX_FUZZ_SECONDS:-60}

[[ "${LSAN_OPTIONS:-}" == *suppressions=* ]] ||
   { echo "run_fuzz: no LeakSanitizer suppressions in LSAN_OPTIONS: run it with ctest --preset fuzz" >&2; exit 1; }

corpus=$build/corpus/$name
findings=$build/findings/$name
log=$build/fuzz-$name.log
mkdir -p "$corpus" "$findings"
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
   -artifact_prefix="$findings/" "$corpus" "$@" >"$log" 2>&1 || status=$?
grep -E "^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|fuzz_core: )" \
   "$log" || true
if [ "$status" -ne 0 ]; then
   tail -n 60 "$log" >&2
   echo "fuzz: $name failed (status $status); the input is in $findings/:" >&2
   ls -l "$findings" >&2
   echo "$hint" >&2
   exit 1
fi
echo "fuzz: $name found nothing in $seconds s"
