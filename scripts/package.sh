#!/usr/bin/env bash
# Builds the Debian packages of tubefx (cmake/package.cmake) and checks them:
#
#   scripts/package.sh            build them into build-package/packages/, run
#                                 lintian on them, then install and use them
#                                 in a fresh Debian 12 root (tests/install/test_packages.sh,
#                                 its root cached in build-package/test-root/)
#   scripts/package.sh --no-test  build them and run lintian only
#   scripts/package.sh [--no-test] -DNAME=VALUE...
#                                 the same, with CMake settings for both builds,
#                                 such as TUBEFX_PACKAGE_MAINTAINER and
#                                 TUBEFX_PACKAGE_HOMEPAGE for a real upload
#                                 (cmake/package.cmake)
#
# The packages: the runtime packages libtubefx-core0.1 and libtubefx0.1
# (named from the sonames, libtubefx-core.so.0.1 and libtubefx.so.0.1), the
# development packages libtubefx-core-dev and libtubefx-dev, and tube-demo
# (linked with the shared libraries), version VERSION-1, for this machine's
# architecture.  The libraries are built twice, Release builds for the prefix
# /usr with Debian's hardening flags (dpkg-buildflags): static in
# build-package-static/ (the libraries alone), whose archives the -dev
# packages carry too, then shared, with the demo, in build-package/, whose
# install the packages are.  Fails on any lintian error; its warnings are
# printed.  A test that cannot run here (no root, no debootstrap) is
# reported as skipped, and the script still succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
run_test=1
settings=()
for arg in "$@"; do
   case "$arg" in
   --no-test) run_test=0 ;;
   -D?*=*) settings+=("$arg") ;;
   *)
      echo "usage: scripts/package.sh [--no-test] [-DNAME=VALUE...]" >&2
      exit 2
      ;;
   esac
done

. scripts/deps.sh
need_packages package

build="build-package"
static="build-package-static"
umask 022
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# Debian's flags for a package build, every hardening feature on.  CMake
# reads no CPPFLAGS: they go with the compile flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="lib/$multiarch"
        -DTUBEFX_ALLEGRO=ON -DTUBEFX_INSTALL=ON -DTUBEFX_TESTS=OFF -DTUBEFX_BENCH=OFF -DTUBEFX_FUZZ=OFF
        -DTUBEFX_CHECKED=OFF -DTUBEFX_SANITIZE=OFF -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS"
        -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS"
        -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" "${settings[@]}")
# configure <build dir> <what> <cmake arguments>...
configure() {
   local dir=$1 what=$2
   shift 2
   echo "== configure $dir ($what; prefix /usr, libraries in lib/$multiarch)"
   cmake -S . -B "$dir" "${common[@]}" "$@" >"$dir.configure.log" 2>&1 || {
      cat "$dir.configure.log" >&2
      exit 1
   }
   mv "$dir.configure.log" "$dir/configure.log"
}

configure "$static" "the static libraries" -DBUILD_SHARED_LIBS=OFF -DTUBEFX_DEMO=OFF
echo "== build $static"
cmake --build "$static" -j6
rm -rf "$static/stage"
cmake --install "$static" --prefix "$static/stage" >"$static/install.log"

# The packages' programs and libraries find each other in /usr/lib: no rpath;
# the reference in the -dev package's own documentation directory.
configure "$build" "the shared libraries and the demo" -DBUILD_SHARED_LIBS=ON -DTUBEFX_DEMO=ON \
   -DCMAKE_INSTALL_RPATH= -DCMAKE_INSTALL_DOCDIR=share/doc/libtubefx-core-dev \
   -DTUBEFX_PACKAGE_STATIC_LIBDIR="$PWD/$static/stage/lib/$multiarch"
echo "== build $build"
cmake --build "$build" -j6

echo "== cpack"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
   cat "$build/cpack.log" >&2
   exit 1
}
mapfile -t debs < <(find "$build/packages" -maxdepth 1 -name '*.deb' | sort)
[ ${#debs[@]} -eq 5 ] || {
   echo "package.sh: cpack made ${#debs[@]} packages, want 5 (libtubefx-core0.1, libtubefx-core-dev," \
      "libtubefx0.1, libtubefx-dev, tube-demo): ${debs[*]}" >&2
   exit 1
}
for deb in "${debs[@]}"; do
   echo "-- $deb"
   dpkg-deb -f "$deb" Package Version Architecture Depends Homepage | sed 's/^/   /'
   if dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx './shlibs'; then
      dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs | sed 's/^/   shlibs: /'
   fi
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
