#!/usr/bin/env bash
# The project's Debian packages, in one place.  Sourced by the other scripts:
#   need_packages demo   what building and running the demo needs
#   need_packages test   that, plus what the tests, fuzzer and benchmarks need
# Installs whatever is missing (with sudo when not root).

demo_packages=(build-essential cmake pkg-config liballegro4-dev)
test_packages=("${demo_packages[@]}" libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils
               imagemagick strace libsdl2-dev libpixman-1-dev clang libclang-rt-14-dev valgrind
               libsdl2-gfx-dev libcairo2-dev python3-matplotlib fonts-dejavu-core)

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
