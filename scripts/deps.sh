#!/usr/bin/env bash
# The project's Debian packages, in one place.  Sourced by the other scripts:
#   need_packages demo   what building and running the demos needs (tube_demo,
#                        and tube_demo_sdl2 on SDL2)
#   need_packages test   that, plus what the tests, fuzzer and benchmarks need
#   need_packages cross  what the aarch64 cross build and its emulated tests
#                        need on the host (scripts/test_arm64.sh)
#   need_packages package  what building, checking (lintian) and testing (in a
#                        fresh Debian root) the Debian packages need
#                        (scripts/package.sh)
#   need_packages web    what the web page's build (the preset web) and its
#                        browser test need (scripts/web.sh, tests/install/web/run.sh)
#   need_packages wasm   what the core's tests compiled to WebAssembly and run
#                        on Node.js need (the presets wasm and wasm-simd)
# Installs whatever is missing (with sudo when not root), waiting up to 5
# minutes for the package locks when another apt-get or dpkg holds them.

demo_packages=(build-essential cmake pkg-config liballegro4-dev zlib1g-dev libsdl2-dev)
test_packages=("${demo_packages[@]}" libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils
               imagemagick strace libpixman-1-dev clang libclang-rt-14-dev valgrind
               libsdl2-gfx-dev libcairo2-dev python3-matplotlib fonts-dejavu-core
               liballegro5-dev libgl1-mesa-dri desktop-file-utils man-db libsimde-dev weston)
cross_packages=("${demo_packages[@]}" g++-aarch64-linux-gnu qemu-user)
package_packages=("${demo_packages[@]}" dpkg-dev file lintian debootstrap)
# Emscripten (emcc), the acorn module its optimizer loads on Node.js,
# Chromium and the DevTools client of the browser test (for Debian's
# /usr/bin/python3); the page's native half needs the demo's packages.
web_packages=("${demo_packages[@]}" emscripten node-acorn chromium python3-websocket)
# Emscripten and acorn again, Node.js that runs the tests, GoogleTest's
# source (built for WebAssembly with them) and binaryen's wasm-dis, which
# reads the plain module's instructions.
wasm_packages=(cmake emscripten node-acorn nodejs googletest binaryen)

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

# ---- apt-get, waiting for the package locks -----------------------------------
# Another apt-get, dpkg or the machine's unattended upgrades hold these locks
# while they run, and apt-get fails at once when it cannot take one.  So
# each apt-get call here waits for them for up to apt_lock_wait seconds,
# saying so on stderr first: apt-get install through apt's own
# DPkg::Lock::Timeout; apt-get update, whose lock of the package lists that
# setting does not cover, by trying again while the lock is held.
apt_lock_wait=300
dpkg_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/cache/apt/archives/lock)
lists_locks=(/var/lib/apt/lists/lock)

# Whether one of the lock files given is held (a POSIX lock, as /proc/locks
# lists them: "N: POSIX ADVISORY WRITE PID MAJ:MIN:INODE START END", the
# device in hex); if so held_lock is the file and held_by "process PID
# (name)".
lock_held() {
   local f ino dev pid
   held_lock="" held_by=""
   for f in "$@"; do
      [ -e "$f" ] || continue
      ino=$(stat -c %i "$f") || continue
      dev=$(printf '%02x:%02x' "$(stat -c %Hd "$f")" "$(stat -c %Ld "$f")")
      # A waiter's line has "->" after the number.  The inode alone also
      # counts, for file systems (overlays) whose locks show another device.
      pid=$(sed 's/->//' /proc/locks 2>/dev/null |
         awk -v id="$dev:$ino" -v ino="$ino" '{ n = split($6, d, ":") }
            $6 == id { print $5; found = 1; exit }
            n == 3 && d[3] == ino && !alt { alt = $5 }
            END { if (!found && alt) print alt }')
      if [ -n "$pid" ]; then
         held_lock=$f
         held_by="process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo "name unknown"))"
         return 0
      fi
   done
   return 1
}

# apt_get ARGS...: apt-get ARGS (as root, with sudo when not), waiting for
# the package locks as above.
apt_get() {
   local sudo=() what=$1 locks start=$SECONDS told=0 left wait_words
   [ "$(id -u)" -ne 0 ] && sudo=(sudo)
   if [ "$what" = update ]; then
      locks=("${lists_locks[@]}")
   else
      locks=("${dpkg_locks[@]}")
   fi
   if [ $((apt_lock_wait % 60)) = 0 ]; then
      wait_words="$((apt_lock_wait / 60)) minutes"
   else
      wait_words="$apt_lock_wait seconds"
   fi
   while :; do
      if lock_held "${locks[@]}"; then
         if [ $told = 0 ]; then
            echo "deps: $held_lock is held by $held_by (another apt-get, dpkg or unattended upgrades);" \
               "apt-get $what waits up to $wait_words for it" >&2
            told=1
         fi
         # apt-get update does not wait for the lock of the lists itself.
         if [ "$what" = update ] && [ $((SECONDS - start)) -lt $apt_lock_wait ]; then
            sleep 2
            continue
         fi
      fi
      left=$((apt_lock_wait - (SECONDS - start)))
      [ $left -gt 0 ] || left=1
      if "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$left "$@"; then
         return 0
      fi
      if lock_held "${locks[@]}"; then
         # Taken by another between the look and the call: again, while there is time.
         if [ $((SECONDS - start)) -lt $apt_lock_wait ]; then
            sleep 2
            continue
         fi
         echo "deps: apt-get $what failed: $held_lock is still held by $held_by after $wait_words;" \
            "run this again once it is done" >&2
      else
         echo "deps: apt-get $what failed" >&2
      fi
      return 1
   done
}

need_packages() {
   local -n list="$1_packages"
   local missing=()
   for p in "${list[@]}"; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
   done
   [ ${#missing[@]} -eq 0 ] && return 0
   echo "Installing: ${missing[*]}"
   apt_get update -qq
   apt_get install -y -qq --no-install-recommends "${missing[@]}"
}
