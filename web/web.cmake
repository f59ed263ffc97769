# The web page: every routine of the core live in a browser, compiled to
# WebAssembly with Emscripten (the preset `web`, in build-web/), and its
# native twin, tubefx_web_reference.  Included at the end of the top-level
# CMakeLists.txt when TUBEFX_WEB is on (the preset web, and the native
# build it makes).
#
# build-web/page/   the page: index.html, page.js, page.css, timer.js, the
#                   module in two builds, plain (tubefx_web.js and .wasm: no
#                   SIMD instruction, for any browser with WebAssembly) and
#                   SIMD (tubefx_web_simd.js and .wasm), XMetal.png for the
#                   panels and XMetal.pcx for the tube;
#                   scripts/web.sh serves it
# build-web/native/ the same tree built natively: our texture (XMetal.pcx,
#                   tools/make_texture.cpp) and tubefx_web_reference
# build-web/simd/   the same tree built with Emscripten again, with
#                   -msimd128 and the core's SIMD path on: the SIMD modules,
#                   written into page/ and bench/
# build-web/bench/  bench_effects' row and point routines in both builds
#                   (bench_web.js, bench_web_simd.js) and the page that
#                   times them, bench_web.html (tools/bench_web.py)

# The frames are results: each rounding as written, on both sides.
set(web_options -ffp-contract=off)

# The tube's panel: the demo's own update and core composer (src/demo),
# with the core's vertices, on both sides.
set(web_tube_sources ${CMAKE_CURRENT_LIST_DIR}/tube_panel.cpp ${PROJECT_SOURCE_DIR}/src/demo/tube.cpp
    ${PROJECT_SOURCE_DIR}/src/demo/frame_core.cpp)

if(NOT EMSCRIPTEN)
  # The native half: the page's texture as a PNG, the test's reference frames
  # and the native time per call (reference.cpp).  It reads XMetal.pcx
  # through Allegro 4.
  if(NOT TUBEFX_ALLEGRO)
    message(FATAL_ERROR "web/: the native half needs Allegro 4 (TUBEFX_ALLEGRO ON) to read XMetal.pcx")
  endif()
  add_executable(tubefx_web_reference ${CMAKE_CURRENT_LIST_DIR}/reference.cpp ${CMAKE_CURRENT_LIST_DIR}/recipe.cpp
                 ${web_tube_sources})
  target_include_directories(tubefx_web_reference PRIVATE ${PROJECT_SOURCE_DIR}/src/demo)
  target_link_libraries(tubefx_web_reference PRIVATE tubefx::core PkgConfig::ALLEGRO m)
  target_compile_options(tubefx_web_reference PRIVATE ${web_options})
  set_target_properties(tubefx_web_reference PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  return()
endif()

set(page ${PROJECT_BINARY_DIR}/page)
set(native ${PROJECT_BINARY_DIR}/native)
set(simd ${PROJECT_BINARY_DIR}/simd)
set(bench ${PROJECT_BINARY_DIR}/bench)

# emcc's JavaScript optimizer runs on Node.js, which finds Debian's acorn
# (node-acorn) only when told where Debian keeps its modules.
find_path(web_node_modules acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT web_node_modules)
  message(FATAL_ERROR "web/: emcc needs Node.js's acorn module (Debian's node-acorn, scripts/deps.sh web)")
endif()

# web_module(<target> <dir>): the page's module <target>, recipe.cpp and the
# core, as <target>.js and <target>.wasm in <dir>, loaded by the page and by
# its timing worker (timer.js) as the function tubefx_web, whichever the
# build.
function(web_module target dir)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/recipe.cpp ${web_tube_sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/demo)
  target_link_libraries(${target} PRIVATE tubefx::core)
  target_compile_options(${target} PRIVATE ${web_options})
  target_link_options(${target} PRIVATE
    -sMODULARIZE=1 -sEXPORT_NAME=tubefx_web -sENVIRONMENT=web,worker -sFILESYSTEM=0
    -sINITIAL_MEMORY=33554432 -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
  set_target_properties(${target} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${dir}
                        CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${web_node_modules}")
endfunction()

# web_bench_module(<target> <dir>): bench_effects' row and point routines
# (bench_web.cpp, on bench/bench_inputs.h) as <target>.js and <target>.wasm
# in <dir>, timed in a browser by tools/bench_web.py as the function
# bench_web.
function(web_bench_module target dir)
  add_executable(${target} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/bench_web.cpp ${PROJECT_SOURCE_DIR}/bench/bench_inputs.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${target} PRIVATE tubefx::core)
  target_compile_options(${target} PRIVATE ${web_options})
  target_link_options(${target} PRIVATE
    -sMODULARIZE=1 -sEXPORT_NAME=bench_web -sENVIRONMENT=web -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1
    -sMAXIMUM_MEMORY=1073741824 -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
  set_target_properties(${target} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${dir}
                        CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${web_node_modules}")
endfunction()

# In the SIMD build (build-web/simd/, made by the outer one below): the
# SIMD modules alone, into the outer build's page/ and bench/.
if(TUBEFX_WEB_SIMD_INTO)
  add_executable(tubefx_web_simd)
  web_module(tubefx_web_simd ${TUBEFX_WEB_SIMD_INTO}/page)
  web_bench_module(bench_web_simd ${TUBEFX_WEB_SIMD_INTO}/bench)
  return()
endif()

# Under make, a sub-build is a recursive make, which shares the outer
# build's job slots.
include(ExternalProject)
function(web_sub_build name dir targets byproducts)
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(build $(MAKE) ${targets})
  else()
    set(build ${CMAKE_COMMAND} --build ${dir} --target ${targets})
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_ARGS ${ARGN}
    BUILD_COMMAND ${build}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${byproducts})
endfunction()

# The native half, with the host's compiler: the whole tree configured again
# in native/, of which only the texture and the reference are built.
web_sub_build(web_native ${native} "texture;tubefx_web_reference"
  "${native}/XMetal.pcx;${native}/tubefx_web_reference"
  -DCMAKE_BUILD_TYPE=Release -DTUBEFX_TESTS=OFF -DTUBEFX_INSTALL=OFF -DTUBEFX_DEMO=ON -DTUBEFX_WEB=ON)

# The SIMD modules, with Emscripten again: the core, the recipe and the
# benchmark's routines compiled with -msimd128 (the compiler's own
# vectorization) and the core's SIMD path on, in simd/; the modules go into
# page/ and bench/.
web_sub_build(web_simd ${simd} "tubefx_web_simd;bench_web_simd"
  "${page}/tubefx_web_simd.js;${page}/tubefx_web_simd.wasm;${bench}/bench_web_simd.js;${bench}/bench_web_simd.wasm"
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-msimd128
  -DCMAKE_CXX_FLAGS=-msimd128 -DTUBEFX_ALLEGRO=OFF -DTUBEFX_SIMD=ON -DTUBEFX_TESTS=OFF -DTUBEFX_INSTALL=OFF
  -DTUBEFX_SDL2_DEMO=OFF -DTUBEFX_WEB=ON -DTUBEFX_WEB_SIMD_INTO=${PROJECT_BINARY_DIR})

add_custom_command(
  OUTPUT ${page}/XMetal.png
  COMMAND ${native}/tubefx_web_reference png ${native}/XMetal.pcx ${page}/XMetal.png
  DEPENDS web_native ${native}/XMetal.pcx ${native}/tubefx_web_reference
  COMMENT "Making the page's XMetal.png")
# The tube's texture is the file itself, decoded by the core in the page.
add_custom_command(
  OUTPUT ${page}/XMetal.pcx
  COMMAND ${CMAKE_COMMAND} -E copy ${native}/XMetal.pcx ${page}/XMetal.pcx
  DEPENDS web_native ${native}/XMetal.pcx
  COMMENT "Copying XMetal.pcx to the page")
add_custom_target(web_texture ALL DEPENDS ${page}/XMetal.png ${page}/XMetal.pcx)

# The plain module, in this build (the preset web sets TUBEFX_SIMD OFF and
# no -msimd128): tubefx_web.js and tubefx_web.wasm.
add_executable(tubefx_web)
web_module(tubefx_web ${page})

foreach(file index.html page.js page.css timer.js)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${page}/${file} COPYONLY)
endforeach()

# The benchmark's routines without SIMD, and the page that times them
# (tools/bench_web.py, scripts/bench_web.sh): build-web/bench/.
web_bench_module(bench_web ${bench})
foreach(file bench_web.html bench_web_page.js)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${bench}/${file} COPYONLY)
endforeach()

# The browser test.
include(${PROJECT_SOURCE_DIR}/tests/install/web/web_tests.cmake)
