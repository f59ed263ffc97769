#!/usr/bin/env bash
# Installs the current build into a scratch prefix and uses it as a C user
# would: the header and pkg-config with cc, find_package from a C-only CMake
# project (also the examples/ directory on its own), and the header from C++.
#
#   test_install.sh <build dir> <source dir> <version> <sanitize ON/OFF> <cc> <c++> <cmake>
set -euo pipefail
build=$1 source=$2 version=$3 sanitize=$4 cc=$5 cxx=$6 cmake=$7

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
   echo "test_install: $*" >&2
   exit 1
}

# A sanitized library needs the sanitizer runtime in every program that links it.
san=()
if [[ "$sanitize" =~ ^(ON|on|1|TRUE|true|YES|yes)$ ]]; then
   san=(-fsanitize=address,undefined)
fi

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
   cat "$work/install.log" >&2
   fail "cmake --install $build failed (is everything built?)"
}

for f in lib/libeffects.a include/tubefx/effects.h include/tubefx/version.h bin/tube_demo bin/tubefx_example \
         share/tubefx/XMetal.pcx lib/pkgconfig/tubefx.pc lib/cmake/tubefx/tubefxConfig.cmake \
         lib/cmake/tubefx/tubefxConfigVersion.cmake; do
   [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ ! -e "$prefix/include/effects.h" ] || fail "a bare include/effects.h is installed"
[ ! -e "$prefix/include/version.h" ] || fail "a bare include/version.h is installed"
[ -x "$prefix/bin/tube_demo" ] && [ -x "$prefix/bin/tubefx_example" ] || fail "the programs are not executable"

# The one version number, everywhere it is shown.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
pc_version=$(pkg-config --modversion tubefx)
[ "$pc_version" = "$version" ] || fail "tubefx.pc says version $pc_version, the project $version"
grep -qx "Version $version" "$source/README.md" || fail "README.md has no line 'Version $version'"
grep -qx "#define TUBEFX_VERSION_STRING \"$version\"" "$prefix/include/tubefx/version.h" ||
   fail "tubefx/version.h does not define TUBEFX_VERSION_STRING \"$version\""

cat >"$work/use.c" <<'EOF'
#include <allegro.h>
#include <tubefx/effects.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

static int failures = 0;

static void check(const char *what, long got, long want)
{
   if (got != want) {
      fprintf(stderr, "%s: got 0x%lX, want 0x%lX\n", what, got, want);
      failures++;
   }
}

int main(void)
{
   BITMAP *a, *b, *c;
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      fprintf(stderr, "cannot start Allegro\n");
      return 1;
   }
   a = create_bitmap_ex(16, 8, 4);
   b = create_bitmap_ex(16, 8, 4);
   c = create_bitmap_ex(32, 8, 4);
   if (!a || !b || !c) {
      fprintf(stderr, "out of memory\n");
      return 1;
   }

   check("blend16", blend16(0, 0xFFFF, 22), 0xAD76);
   check("blend32", blend32(0xFF123456, 0x00ABCDEF, 0), 0x123456);

   clear_to_color(a, 0xFFFF);
   tint16(a, b, 0, 128);
   check("tint16", _getpixel16(b, 5, 3), 0x73AE);

   corner_fade16(b, a, b, 256, 256, 256, 256);
   check("corner_fade16", _getpixel16(b, 7, 3), 0x73AE);

   clear_to_color(a, 0);
   check("splat16", splat16(a, 2.0f, 1.0f, 0xFFFF), 0);
   check("splat16 pixel", _getpixel16(a, 2, 1), blend16(0, 0xFFFF, 30));
   check("splat16 clipped", splat16(a, 7.0f, 1.0f, 0xFFFF), 1);
   check("aa_line16 outside", aa_line16(a, -5.0f, -5.0f, 20.0f, -5.0f, 0xFFFF), 1);
   check("sample_wrap16", (uint16_t)sample_wrap16(a, 10.0f, 5.0f), blend16(0, 0xFFFF, 30));

   clear_to_color(c, 0);
   _putpixel32(c, 0, 0, 0xFFFFFF);
   smear_rows32(c, 128);
   check("smear_rows32", _getpixel32(c, 1, 0), 0x7F7F7F);

   destroy_bitmap(a);
   destroy_bitmap(b);
   destroy_bitmap(c);
   if (failures == 0)
      printf("ok\n");
   return failures != 0;
}
END_OF_MAIN()
EOF

# 1. cc and pkg-config alone.
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${san[@]}" "$work/use.c" -o "$work/use_pc" \
   $(pkg-config --cflags --libs tubefx) || fail "the C file does not build with pkg-config --cflags --libs tubefx"
[ "$("$work/use_pc")" = ok ] || fail "the C program built with pkg-config gives wrong results"

# 2. The header from C++.
printf '#include <allegro.h>\n#include <tubefx/effects.h>\nint main() { return blend16(0, 0, 0); }\n' >"$work/use.cpp"
# shellcheck disable=SC2046
"$cxx" -std=c++20 -Wall -Wextra -pedantic -Werror -fsyntax-only "$work/use.cpp" $(pkg-config --cflags tubefx) ||
   fail "tubefx/effects.h does not compile as C++"

# 3. A C-only CMake project with find_package and the imported target.
mkdir -p "$work/project"
cp "$work/use.c" "$work/project/use.c"
cat >"$work/project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(use_tubefx LANGUAGES C)
find_package(tubefx $version REQUIRED)
add_executable(use use.c)
target_link_libraries(use PRIVATE tubefx::effects)
EOF
cmake_args=(-DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_C_FLAGS="${san[*]}" -DCMAKE_EXE_LINKER_FLAGS="${san[*]}")
for p in project example; do
   src=$work/project
   [ $p = example ] && src=$source/examples
   "$cmake" -S "$src" -B "$work/build-$p" "${cmake_args[@]}" >"$work/$p.log" 2>&1 &&
      "$cmake" --build "$work/build-$p" >>"$work/$p.log" 2>&1 || {
      cat "$work/$p.log" >&2
      fail "the C CMake project $src does not build against the installed package"
   }
done
[ "$("$work/build-project/use")" = ok ] || fail "the C program built with find_package gives wrong results"

echo "installed tubefx $version into a scratch prefix and used it from C and C++"
