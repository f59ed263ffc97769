#!/usr/bin/env bash
# Builds the Debian packages of tubefx (cmake/package.cmake) and checks them:
#
#   scripts/package.sh            build them into build-package/packages/, run
#                                 lintian on them, then install and use them
#                                 in a fresh Debian 12 root (tests/install/test_packages.sh,
#                                 its root cached in build-package/test-root/)
#   scripts/package.sh --no-test  build them and run lintian only
#
# The packages: libtubefx-core-dev, libtubefx-dev and tube-demo, version
# VERSION-1, for this machine's architecture.  The build is a Release build
# for the prefix /usr with Debian's hardening flags (dpkg-buildflags).  Fails
# on any lintian error; its warnings are printed.  A test that cannot run
# here (no root, no debootstrap) is reported as skipped, and the script
# still succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
run_test=1
case "${1:-}" in
"") ;;
--no-test) run_test=0 ;;
*)
   echo "usage: scripts/package.sh [--no-test]" >&2
   exit 2
   ;;
esac

. scripts/deps.sh
need_packages package

build="build-package"
umask 022
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# Debian's flags for a package build, every hardening feature on.  CMake
# reads no CPPFLAGS: they go with the compile flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"

echo "== configure $build (prefix /usr, libraries in lib/$multiarch)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
   -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" -DBUILD_SHARED_LIBS=OFF -DTUBEFX_ALLEGRO=ON -DTUBEFX_DEMO=ON \
   -DTUBEFX_INSTALL=ON -DTUBEFX_TESTS=OFF -DTUBEFX_BENCH=OFF -DTUBEFX_FUZZ=OFF -DTUBEFX_CHECKED=OFF \
   -DTUBEFX_SANITIZE=OFF -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
   -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" >"$build.configure.log" 2>&1 || {
   cat "$build.configure.log" >&2
   exit 1
}
mv "$build.configure.log" "$build/configure.log"
echo "== build"
cmake --build "$build" -j6

echo "== cpack"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
   cat "$build/cpack.log" >&2
   exit 1
}
mapfile -t debs < <(find "$build/packages" -maxdepth 1 -name '*.deb' | sort)
[ ${#debs[@]} -eq 3 ] || {
   echo "package.sh: cpack made ${#debs[@]} packages, want 3 (libtubefx-core-dev, libtubefx-dev, tube-demo):" \
      "${debs[*]}" >&2
   exit 1
}
for deb in "${debs[@]}"; do
   echo "-- $deb"
   dpkg-deb -f "$deb" Package Version Architecture Depends | sed 's/^/   /'
done

echo "== lintian"
lintian --fail-on error --display-info "${debs[@]}" || {
   echo "package.sh: lintian finds errors in the packages (above)" >&2
   exit 1
}

[ $run_test = 1 ] || exit 0
echo "== tests/install/test_packages.sh"
status=0
tests/install/test_packages.sh "$build/packages" "$build/test-root" || status=$?
if [ $status -eq 77 ]; then
   echo "package.sh: the packages' test was skipped (reason above)"
   exit 0
fi
exit $status
