#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (the fuzz preset, build-fuzz/)
# and runs each for the given seconds (default 60), all at once, on their
# seeds and regressions: the texture load's (fuzz_load_fitted), the core's PCX decoder's
# (fuzz_pcx), the core's
# (fuzz_core), and the core's against a checked build with the AVX-512 path
# emulated (fuzz_core_checked, build-fuzz/checked/).  Fails on a crash, hang,
# leak, out-of-memory or a finding of the harness; the input that caused it
# is kept in build-fuzz/findings/<harness>/, the log in
# build-fuzz/fuzz-<harness>.log.  TUBEFX_FUZZ_ROUTINES="splat16 aa_line32"
# keeps the core's harnesses to those routines.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages test

mkdir -p build-fuzz
cmake --preset fuzz >build-fuzz/configure.log 2>&1 || { cat build-fuzz/configure.log >&2; exit 1; }
cmake --build --preset fuzz
TUBEFX_FUZZ_SECONDS=${1:-60} ctest --preset fuzz --verbose
