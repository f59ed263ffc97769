#!/usr/bin/env bash
# Builds the texture load's libFuzzer harnesses with clang (the fuzz preset,
# build-fuzz/) and runs them side by side for the given seconds (default 60)
# on the seed files and tests/fuzz/regressions.  Fails on a crash, hang, leak or
# out-of-memory; the input that caused it is kept in build-fuzz/findings/
# (fuzz_pcx's in build-fuzz/fuzz_pcx/findings/).
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages test

mkdir -p build-fuzz
cmake --preset fuzz >build-fuzz/configure.log 2>&1 || { cat build-fuzz/configure.log >&2; exit 1; }
cmake --build --preset fuzz
TUBEFX_FUZZ_SECONDS=${1:-60} ctest --preset fuzz --verbose
