#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the examples' source
# installed there (share/doc/tubefx/examples: sdl2, allegro5 and bands)
# against it as a user's project would (find_package(tubefx COMPONENTS core),
# warnings as errors), into <out dir>/build-<name>.  An
# example whose display library's development files are missing is left
# out, the reason in <out dir>/<name>.missing (its tests skip with it);
# status 77 when both are.
#
#   build_examples.sh <build dir> <source dir> <out dir> <sanitize ON/OFF> <cc> <cmake>
set -euo pipefail
build=$1 source=$2 out=$3 sanitize=$4 cc=$5 cmake=$6

fail() {
   echo "build_examples: $*" >&2
   exit 1
}

rm -rf "$out"
mkdir -p "$out"
prefix=$out/prefix
examples=$prefix/share/doc/tubefx/examples

# A sanitized core needs the sanitizer runtime in every program that links it.
san=""
if [[ "$sanitize" =~ ^(ON|on|1|TRUE|true|YES|yes)$ ]]; then
   san="-fsanitize=address,undefined"
fi

"$cmake" --install "$build" --prefix "$prefix" >"$out/install.log" 2>&1 || {
   cat "$out/install.log" >&2
   fail "cmake --install $build failed (is everything built?)"
}

# The installed source is the tree's, every file of it.
for d in sdl2 allegro5 bands common; do
   diff -r "$source/examples/$d" "$examples/$d" >&2 || fail "the installed examples/$d differs from the source's"
done

built=0
for e in sdl2:sdl2:libsdl2-dev allegro5:allegro-5:liballegro5-dev; do
   IFS=: read -r name module package <<<"$e"
   if ! pkg-config --exists "$module"; then
      echo "the $name example needs the pkg-config module $module (Debian package $package; scripts/deps.sh installs it)" \
         >"$out/$name.missing"
      cat "$out/$name.missing"
      continue
   fi
   log=$out/$name.log
   "$cmake" -S "$examples/$name" -B "$out/build-$name" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="-Werror $san" \
      -DCMAKE_EXE_LINKER_FLAGS="$san" >"$log" 2>&1 &&
      "$cmake" --build "$out/build-$name" >>"$log" 2>&1 || {
      cat "$log" >&2
      fail "the installed examples/$name does not build against the installed core"
   }
   program=$out/build-$name/tubefx_$name
   [ -x "$program" ] || fail "examples/$name built no tubefx_$name"
   # The core alone: no Allegro 4 comes with it.
   if readelf -d "$program" | grep -q 'liballeg\.so\.4'; then
      fail "tubefx_$name links Allegro 4: $(readelf -d "$program" | grep 'liballeg\.so\.4')"
   fi
   echo "built $program"
   built=$((built + 1))
done
# The bands example needs no display: built and run here, on an odd frame
# over three threads, it checks its bands against one whole call itself.
log=$out/bands.log
"$cmake" -S "$examples/bands" -B "$out/build-bands" -DCMAKE_PREFIX_PATH="$prefix" \
   -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="-Werror $san" \
   -DCMAKE_EXE_LINKER_FLAGS="$san" >"$log" 2>&1 &&
   "$cmake" --build "$out/build-bands" >>"$log" 2>&1 || {
   cat "$log" >&2
   fail "the installed examples/bands does not build against the installed core"
}
"$out/build-bands/tubefx_bands" --size=641x361 --threads=3 --rounds=1 >>"$log" 2>&1 || {
   cat "$log" >&2
   fail "tubefx_bands --size=641x361 --threads=3 fails"
}
echo "built and ran $out/build-bands/tubefx_bands"

[ "$built" -gt 0 ] || exit 77
