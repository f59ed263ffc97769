#!/usr/bin/env bash
# The project's Debian packages, in one place.  Sourced by the other scripts:
#   need_packages demo   what building and running the demo needs
#   need_packages test   that, plus what the tests, fuzzer and benchmarks need
#   need_packages cross  what the aarch64 cross build and its emulated tests
#                        need on the host (scripts/test_arm64.sh)
#   need_packages package  what building, checking (lintian) and testing (in a
#                        fresh Debian root) the Debian packages need
#                        (scripts/package.sh)
#   need_packages web    what the web page's build (the preset web) and its
#                        browser test need (scripts/web.sh, tests/install/web/run.sh)
# Installs whatever is missing (with sudo when not root).

demo_packages=(build-essential cmake pkg-config liballegro4-dev zlib1g-dev)
test_packages=("${demo_packages[@]}" libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils
               imagemagick strace libsdl2-dev libpixman-1-dev clang libclang-rt-14-dev valgrind
               libsdl2-gfx-dev libcairo2-dev python3-matplotlib fonts-dejavu-core
               liballegro5-dev libgl1-mesa-dri desktop-file-utils man-db libsimde-dev)
cross_packages=("${demo_packages[@]}" g++-aarch64-linux-gnu qemu-user)
package_packages=("${demo_packages[@]}" dpkg-dev file lintian debootstrap)
# Emscripten (emcc), the acorn module its optimizer loads on Node.js,
# Chromium and the DevTools client of the browser test (for Debian's
# /usr/bin/python3); the page's native half needs the demo's packages.
web_packages=("${demo_packages[@]}" emscripten node-acorn chromium python3-websocket)

# The aarch64 sysroot: Debian's arm64 packages that scripts/test_arm64.sh
# downloads and unpacks under its build directory, never installs (arm64
# liballegro4-dev would replace the host's).  Allegro, everything it and the
# tests link or load, and the headers those need; the C and C++ runtimes come
# from the cross toolchain (/usr/aarch64-linux-gnu).
arm64_sysroot_packages=(liballegro4-dev:arm64 liballegro4.4:arm64 libjpgalleg4.4:arm64 libasound2:arm64
                        libx11-6:arm64 libx11-dev:arm64 libxau6:arm64 libxau-dev:arm64 libxcb1:arm64
                        libxcb1-dev:arm64 libxdmcp6:arm64 libxdmcp-dev:arm64 libbsd0:arm64 libmd0:arm64
                        libxcursor1:arm64 libxcursor-dev:arm64 libxext6:arm64 libxext-dev:arm64
                        libxfixes3:arm64 libxfixes-dev:arm64 libxpm4:arm64 libxpm-dev:arm64
                        libxrender1:arm64 libxrender-dev:arm64 libxxf86dga1:arm64 libxxf86vm1:arm64
                        libxxf86vm-dev:arm64 libpthread-stubs0-dev:arm64 libgtest-dev:arm64
                        x11proto-dev xtrans-dev libx11-data)

need_packages() {
   local -n list="$1_packages"
   local missing=()
   for p in "${list[@]}"; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
   done
   [ ${#missing[@]} -eq 0 ] && return 0
   echo "Installing: ${missing[*]}"
   local sudo=()
   [ "$(id -u)" -ne 0 ] && sudo=(sudo)
   "${sudo[@]}" apt-get update -qq
   DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
