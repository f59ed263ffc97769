#!/usr/bin/env bash
# Builds everything and runs every test, through the CMake presets, so that
# each step is a command a developer can run by hand:
#   release    the whole suite (build-release/)
#   core       the core alone, built without Allegro 4 (-DTUBEFX_ALLEGRO=OFF),
#              its tests and its install (build-core/)
#   nosimd     again, the toolkit built without its SIMD bodies (build-nosimd/)
#   fuzz       the texture load's fuzzer for a minute (clang, build-fuzz/)
#   sanitize   the whole suite with AddressSanitizer and
#              UndefinedBehaviorSanitizer, no recovery (build-sanitize/)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages test

for preset in release core nosimd fuzz sanitize; do
   echo "== cmake --workflow --preset $preset"
   cmake --workflow --preset "$preset"
done

# The README's picture and benchmark commands in their short settings.
tests/readme_commands.sh build-release

# The cross build for 64-bit ARM, its suite under qemu-aarch64 and the
# gallery compared with the host's (in build-arm64/).
scripts/test-arm64.sh
