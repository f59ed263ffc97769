#!/usr/bin/env bash
# Cross-builds everything for 64-bit ARM and runs the toolkit's suite and the
# headless demo tests under qemu-aarch64, then checks that the gallery's
# pictures made there equal those made on the host, byte for byte.
#
#   scripts/test_arm64.sh          BUILD_DIR (default build-arm64), JOBS,
#                                  CTEST_JUNIT (a file for CTest's JUnit results)
#
# Debian's arm64 packages (scripts/deps.sh, arm64_sysroot_packages) are
# downloaded and unpacked into BUILD_DIR/sysroot, never installed: arm64
# liballegro4-dev would replace the host's.  Adding the arm64 architecture to
# apt's lists is all this does to the host besides installing the cross
# packages.  The end-to-end tests that need an X server and the install and
# leak tests are host-only: a cross build does not build them.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages cross

build=${BUILD_DIR:-build-arm64}
jobs=${JOBS:-$(nproc)}
sysroot=$PWD/$build/sysroot
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# ---- the sysroot, made again whenever the package list changes -----------
stamp=$sysroot/.packages
if [ "$(cat "$stamp" 2>/dev/null)" != "${arm64_sysroot_packages[*]}" ]; then
   if ! dpkg --print-foreign-architectures | grep -qx arm64; then
      "${sudo[@]}" dpkg --add-architecture arm64
      "${sudo[@]}" apt-get update -qq
   elif ! apt-cache show liballegro4-dev:arm64 >/dev/null 2>&1; then
      "${sudo[@]}" apt-get update -qq
   fi
   debs=$PWD/$build/debs
   rm -rf "$debs" "$sysroot"
   mkdir -p "$debs" "$sysroot"
   (cd "$debs" && apt-get download -qq "${arm64_sysroot_packages[@]}" 2>&1 | grep -v 'unsandboxed as root' || true)
   for f in "$debs"/*.deb; do
      dpkg-deb -x "$f" "$sysroot"
   done
   # The cross toolchain's C and C++ runtimes, where the dynamic loader of an
   # aarch64 program (/lib/ld-linux-aarch64.so.1) and its default search
   # path find them under qemu-aarch64 -L.
   mkdir -p "$sysroot/lib"
   for f in /usr/aarch64-linux-gnu/lib/*.so*; do
      ln -sf "$f" "$sysroot/lib/"
   done
   echo "${arm64_sysroot_packages[*]}" >"$stamp"
fi
[ -e "$sysroot/usr/include/allegro.h" ] || { echo "test_arm64.sh: no allegro.h in $sysroot" >&2; exit 1; }

# ---- cross build and emulated tests ---------------------------------------
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
   -DTUBEFX_ARM64_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release -DTUBEFX_TESTS=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" ${CTEST_JUNIT:+--output-junit "$CTEST_JUNIT"}

# ---- the gallery, on aarch64 and on the host -------------------------------
host=$build/host
cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=Release -DTUBEFX_TESTS=OFF
cmake --build "$host" -j "$jobs" --target gallery texture
rm -rf "$build/gallery-arm64" "$build/gallery-host"
mkdir -p "$build/gallery-arm64" "$build/gallery-host"
qemu-aarch64 -L "$sysroot" "$build/tools/gallery" "$build/XMetal.pcx" "$build/gallery-arm64"
"$host/tools/gallery" "$host/XMetal.pcx" "$build/gallery-host"
cp "$build/XMetal.pcx" "$build/gallery-arm64/"
cp "$host/XMetal.pcx" "$build/gallery-host/"
sums() { (cd "$1" && sha256sum -- *.bmp XMetal.pcx); }
if ! diff <(sums "$build/gallery-arm64") <(sums "$build/gallery-host"); then
   echo "test_arm64.sh: the aarch64 gallery differs from the host's (< aarch64, > host)" >&2
   exit 1
fi
echo "gallery: $(ls "$build/gallery-host" | wc -l) files equal on aarch64 and the host," \
   "sha256 of all: $(sums "$build/gallery-host" | sha256sum | cut -c1-16)"
