#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages test

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTUBEFX_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The toolkit built without its SIMD bodies: the plain loops alone.
cmake -S . -B build-nosimd -DCMAKE_BUILD_TYPE=Release -DTUBEFX_SIMD=OFF
cmake --build build-nosimd -j "$jobs"
ctest --test-dir build-nosimd --output-on-failure -j "$jobs"

# The texture load's fuzzer for a minute (clang, libFuzzer, in build-fuzz/).
scripts/fuzz.sh 60

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer,
# no recovery; the libraries' own leaks are suppressed by name.
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUBEFX_SANITIZE=ON
cmake --build build-san -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
   LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp ctest --test-dir build-san --output-on-failure -j "$jobs"
tests/readme_commands.sh build
