#!/usr/bin/env bash
# Installs the current build into a scratch prefix, moves the prefix (an
# installed tree works wherever it lies), and uses it as a C user would: the
# headers and pkg-config with cc, find_package from C-only CMake projects
# (component by component, also the installed examples' source on its own),
# the README's program with its commands (readme_game.sh), and the headers from
# C++.  A build without the Allegro 4 layer
# (-DTUBEFX_ALLEGRO=OFF) installs the core alone, and a program of the core
# never needs Allegro: its checks run with no Allegro to be found.
#
#   test_install.sh <build dir> <source dir> <version> <sanitize ON/OFF> <cc> <c++> <cmake> <allegro ON/OFF>
set -euo pipefail
build=$1 source=$2 version=$3 sanitize=$4 cc=$5 cxx=$6 cmake=$7 allegro=$8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
   echo "test_install: $*" >&2
   exit 1
}
on() { [[ "$1" =~ ^(ON|on|1|TRUE|true|YES|yes)$ ]]; }
layer=0
on "$allegro" && layer=1

# A sanitized library needs the sanitizer runtime in every program that links it.
san=()
on "$sanitize" && san=(-fsanitize=address,undefined)

"$cmake" --install "$build" --prefix "$work/first" >"$work/install.log" || {
   cat "$work/install.log" >&2
   fail "cmake --install $build failed (is everything built?)"
}
mv "$work/first" "$prefix"
moved="(installed elsewhere, then moved to $prefix)"

examples=share/doc/tubefx/examples
core_files=(lib/libtubefx-core.a include/tubefx/core.h include/tubefx/version.h lib/pkgconfig/tubefx-core.pc
            lib/cmake/tubefx/tubefxConfig.cmake lib/cmake/tubefx/tubefxConfigVersion.cmake
            lib/cmake/tubefx/tubefx-core-targets.cmake share/man/man3/tubefx.3 share/doc/tubefx/effects.md
            $examples/sdl2/CMakeLists.txt $examples/sdl2/main.c $examples/allegro5/CMakeLists.txt
            $examples/allegro5/main.c $examples/bands/CMakeLists.txt $examples/bands/main.c
            $examples/common/scene.c $examples/common/scene.h)
layer_files=(lib/libtubefx.a include/tubefx/effects.h lib/pkgconfig/tubefx.pc lib/cmake/tubefx/tubefx-effects-targets.cmake
             bin/tube_demo share/tubefx/XMetal.pcx $examples/CMakeLists.txt $examples/tubefx_example.c)
for f in "${core_files[@]}"; do
   [ -e "$prefix/$f" ] || fail "$f is not installed"
done
for f in "${layer_files[@]}"; do
   if [ $layer = 1 ]; then
      [ -e "$prefix/$f" ] || fail "$f is not installed"
   else
      [ ! -e "$prefix/$f" ] || fail "$f is installed by a build without the Allegro 4 layer"
   fi
done
# The C example is source to read and build, not a program in bin/.
for f in lib/libeffects.a include/effects.h include/core.h include/version.h lib/cmake/tubefx/tubefxTargets.cmake \
   bin/tubefx_example; do
   [ ! -e "$prefix/$f" ] || fail "$f is installed"
done
if [ $layer = 1 ]; then
   [ -x "$prefix/bin/tube_demo" ] || fail "the demo is not executable"
fi

# The reference: tubefx(3) names it where it is installed, and every file
# it links to is installed beside it.
reference=share/doc/tubefx/effects.md
sed 's/\\-/-/g' "$prefix/share/man/man3/tubefx.3" | grep -q "/$reference\b" ||
   fail "tubefx(3) does not name the installed reference, <prefix>/$reference"
for page in "$prefix/$reference" "$prefix/share/doc/tubefx/performance.md"; do
   while read -r target; do
      [ -e "$(dirname "$page")/$target" ] || fail "$(basename "$page") links to $target, which is not installed beside it"
   done < <(grep -oE '\]\([^)#:]+' "$page" | sed 's/^](//' | sort -u)
done

# The one version number, everywhere it is shown.  pkg-config sees only the
# scratch prefix (and Allegro's module only where the layer needs it).
empty=$work/empty
mkdir -p "$empty"
alone() { PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH= "$@"; }
pc_version=$(alone pkg-config --modversion tubefx-core)
[ "$pc_version" = "$version" ] || fail "tubefx-core.pc says version $pc_version, the project $version"
grep -qx "Version $version" "$source/README.md" || fail "README.md has no line 'Version $version'"
grep -qx "#define TUBEFX_VERSION_STRING \"$version\"" "$prefix/include/tubefx/version.h" ||
   fail "tubefx/version.h does not define TUBEFX_VERSION_STRING \"$version\""
requires=$(alone pkg-config --print-requires --print-requires-private tubefx-core)
[ -z "$requires" ] || fail "tubefx-core.pc requires $requires"
pc_libs=$(alone pkg-config --libs tubefx-core)
[[ " $pc_libs " == *" -ltubefx-core "* && "$pc_libs" != *alleg* ]] || fail "pkg-config --libs tubefx-core says $pc_libs"
[[ "$pc_libs" == *"$prefix/"* ]] || fail "pkg-config --libs tubefx-core points outside the moved prefix: $pc_libs $moved"

# 1. cc and pkg-config tubefx-core alone, nothing of Allegro on the paths.
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${san[@]}" -DWANT_VERSION="\"$version\"" \
   "$source/tests/install/subproject/use_core.c" -o "$work/use_core_pc" $(alone pkg-config --cflags --libs tubefx-core) ||
   fail "use_core.c does not build with pkg-config --cflags --libs tubefx-core $moved"
[ "$("$work/use_core_pc")" = ok ] || fail "the core's C program built with pkg-config gives wrong results"
if readelf -d "$work/use_core_pc" | grep NEEDED | grep -q alleg; then
   fail "the core's C program built with pkg-config needs Allegro"
fi
# The README's program and commands, as a new user types them.
bash "$source/tests/install/readme_game.sh" "$source" "$prefix" "$cc" static "${version%.*}" "${san[@]}" ||
   fail "the README's program does not build or run against the static install as the README says (above)"
printf '#include <tubefx/core.h>\nint main() { return tubefx_blend16(0, 0, 0); }\n' >"$work/use_core.cpp"
# shellcheck disable=SC2046
"$cxx" -std=c++20 -Wall -Wextra -pedantic -Werror -fsyntax-only "$work/use_core.cpp" \
   $(alone pkg-config --cflags tubefx-core) || fail "tubefx/core.h does not compile as C++"

if [ $layer = 1 ]; then
   export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
   pc_version=$(pkg-config --modversion tubefx)
   [ "$pc_version" = "$version" ] || fail "tubefx.pc says version $pc_version, the project $version"
   pc_requires=$(pkg-config --print-requires tubefx | tr -s ' \n' ' ')
   [[ "$pc_requires" == *"allegro"* && "$pc_requires" == *"tubefx-core = $version"* ]] ||
      fail "tubefx.pc requires '$pc_requires', want allegro and tubefx-core = $version"
   # The layer before the core it calls, for a static link.
   [[ " $(pkg-config --libs tubefx) " =~ \ -ltubefx\ .*\ -ltubefx-core\  ]] ||
      fail "pkg-config --libs tubefx does not give -ltubefx before -ltubefx-core: $(pkg-config --libs tubefx)"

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

   # 2. cc and pkg-config tubefx.
   # shellcheck disable=SC2046
   "$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${san[@]}" "$work/use.c" -o "$work/use_pc" \
      $(pkg-config --cflags --libs tubefx) || fail "the C file does not build with pkg-config --cflags --libs tubefx"
   [ "$("$work/use_pc")" = ok ] || fail "the C program built with pkg-config gives wrong results"

   # 3. The layer's header from C++, with the core's.
   printf '#include <allegro.h>\n#include <tubefx/effects.h>\n#include <tubefx/core.h>\nint main() { return blend16(0, 0, 0) + tubefx_blend16(0, 0, 0); }\n' >"$work/use.cpp"
   # shellcheck disable=SC2046
   "$cxx" -std=c++20 -Wall -Wextra -pedantic -Werror -fsyntax-only "$work/use.cpp" $(pkg-config --cflags tubefx) ||
      fail "tubefx/effects.h does not compile as C++"
fi

# 4. C-only CMake projects with find_package: name, what it asks for, whether
# Allegro may be found, and its check of the targets it got.
cmake_args=(-DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_C_FLAGS="${san[*]}" -DCMAKE_EXE_LINKER_FLAGS="${san[*]}")
# make_project <name> <C sources: use.c, use_core.c, or none> <find_package arguments> <<<checks
# writes the project; it checks what it got with the CMake code on stdin.
make_project() {
   local name=$1 sources=$2 find=$3 dir=$work/project-$1
   mkdir -p "$dir"
   {
      echo "cmake_minimum_required(VERSION 3.25)"
      if [ -n "$sources" ]; then
         echo "project(use_tubefx LANGUAGES C)"
      else
         echo "project(use_tubefx LANGUAGES NONE)"
      fi
      echo "find_package(tubefx $find)"
      for s in $sources; do
         cp "$work/$s" "$dir/" 2>/dev/null || cp "$source/tests/install/subproject/$s" "$dir/"
         local exe=${s%.c}
         echo "add_executable($exe $s)"
         echo "target_compile_definitions($exe PRIVATE WANT_VERSION=\"$version\")"
         if [ "$exe" = use ]; then
            echo "target_link_libraries($exe PRIVATE tubefx::effects)"
         else
            echo "target_link_libraries($exe PRIVATE tubefx::core)"
         fi
      done
      cat
   } >"$dir/CMakeLists.txt"
}
# builds <name> [env...]: configures and builds it, with the environment given.
builds() {
   local name=$1 dir=$work/project-$1
   shift
   env "$@" "$cmake" -S "$dir" -B "$dir/build" "${cmake_args[@]}" >"$dir/log" 2>&1 &&
      "$cmake" --build "$dir/build" >>"$dir/log" 2>&1 || {
      cat "$dir/log" >&2
      fail "the C CMake project $name does not build against the installed package $moved"
   }
}
# refused <name> <message part> [env...]: its configure fails, saying why.
refused() {
   local name=$1 why=$2 dir=$work/project-$1
   shift 2
   if env "$@" "$cmake" -S "$dir" -B "$dir/build" "${cmake_args[@]}" >"$dir/log" 2>&1; then
      cat "$dir/log" >&2
      fail "the C CMake project $name configures; it should be refused"
   fi
   tr -s ' \n' ' ' <"$dir/log" | grep -q "$why" || {
      cat "$dir/log" >&2
      fail "the C CMake project $name is refused, but not for '$why'"
   }
}
runs() {
   local out
   out=$("$work/project-$1/build/$2") || fail "$2 of the C CMake project $1 fails: $out"
   [ "$out" = ok ] || fail "$2 of the C CMake project $1 says: $out"
}
no_pkgconfig=(PKG_CONFIG_LIBDIR="$empty" PKG_CONFIG_PATH=)

# The core alone, where no Allegro can be found: tubefx::core and nothing else.
make_project core "use_core.c" "$version REQUIRED COMPONENTS core" <<'EOF'
if(TARGET tubefx::effects OR NOT tubefx_core_FOUND OR tubefx_effects_FOUND)
  message(FATAL_ERROR "COMPONENTS core gave more than the core")
endif()
EOF
builds core "${no_pkgconfig[@]}"
runs core use_core
if grep -rqs alleg "$work/project-core/build/CMakeFiles/use_core.dir/link.txt"; then
   fail "a program linked with tubefx::core alone links Allegro"
fi

# Without COMPONENTS: what is installed.
if [ $layer = 1 ]; then
   make_project all "use.c use_core.c" "$version REQUIRED" <<'EOF'
if(NOT TARGET tubefx::core OR NOT TARGET tubefx::effects OR NOT tubefx_core_FOUND OR NOT tubefx_effects_FOUND)
  message(FATAL_ERROR "find_package(tubefx) did not give both components")
endif()
EOF
else
   make_project all "use_core.c" "$version REQUIRED" <<'EOF'
if(NOT TARGET tubefx::core OR TARGET tubefx::effects OR NOT tubefx_core_FOUND OR tubefx_effects_FOUND)
  message(FATAL_ERROR "find_package(tubefx) did not give the core alone")
endif()
EOF
fi
builds all
for p in use use_core; do
   [ ! -e "$work/project-all/$p.c" ] || runs all $p
done

# Another minor version is another interface.
minor=${version#*.}
minor=${minor%%.*}
make_project other_minor "" "${version%%.*}.$((minor + 1)) REQUIRED" </dev/null
refused other_minor "not accepted"

if [ $layer = 1 ]; then
   # Both components asked for by name, and the installed C example's source on its own.
   make_project both "use.c use_core.c" "$version REQUIRED COMPONENTS core effects" </dev/null
   builds both
   runs both use
   runs both use_core
   "$cmake" -S "$prefix/$examples" -B "$work/build-example" "${cmake_args[@]}" >"$work/example.log" 2>&1 &&
      "$cmake" --build "$work/build-example" >>"$work/example.log" 2>&1 || {
      cat "$work/example.log" >&2
      fail "the installed $examples does not build against the installed package $moved"
   }
   [ -x "$work/build-example/tubefx_example" ] || fail "the installed $examples built no tubefx_example"
   help=$("$work/build-example/tubefx_example" --help) && [[ "$help" == "Usage: tubefx_example "* ]] ||
      fail "tubefx_example --help says: $help"
   # The layer needs Allegro, and says so.
   make_project no_allegro "" "$version REQUIRED COMPONENTS effects" </dev/null
   refused no_allegro "needs Allegro 4" "${no_pkgconfig[@]}"
else
   # The layer is not installed: refused when required, reported missing when optional.
   make_project no_layer "" "$version REQUIRED COMPONENTS effects" </dev/null
   refused no_layer "component 'effects' is not installed"
   make_project optional_layer "use_core.c" "$version REQUIRED COMPONENTS core OPTIONAL_COMPONENTS effects" <<'EOF'
if(TARGET tubefx::effects OR tubefx_effects_FOUND OR NOT tubefx_core_FOUND)
  message(FATAL_ERROR "the missing optional layer was not reported missing")
endif()
EOF
   builds optional_layer
   runs optional_layer use_core
fi

what="the core"
[ $layer = 1 ] && what="the core and the Allegro 4 layer"
echo "installed $what of tubefx $version into a scratch prefix, moved it, and used it from C and C++"
