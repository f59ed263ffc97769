# The web page: every routine of the core live in a browser, compiled to
# WebAssembly with Emscripten (the preset `web`, in build-web/), and its
# native twin, tubefx_web_reference.  Included at the end of the top-level
# CMakeLists.txt when TUBEFX_WEB is on (the preset web, and the native
# build it makes).
#
# build-web/page/   the page: index.html, page.js, page.css, timer.js, the module
#                   (tubefx_web.js, tubefx_web.wasm) and XMetal.png;
#                   scripts/web.sh serves it
# build-web/native/ the same tree built natively: our texture (XMetal.pcx,
#                   tools/make_texture.cpp) and tubefx_web_reference

# The frames are results: each rounding as written, on both sides.
set(web_options -ffp-contract=off)

if(NOT EMSCRIPTEN)
  # The native half: the page's texture as a PNG, the test's reference frames
  # and the native time per call (reference.cpp).  It reads XMetal.pcx
  # through Allegro 4.
  if(NOT TUBEFX_ALLEGRO)
    message(FATAL_ERROR "web/: the native half needs Allegro 4 (TUBEFX_ALLEGRO ON) to read XMetal.pcx")
  endif()
  add_executable(tubefx_web_reference ${CMAKE_CURRENT_LIST_DIR}/reference.cpp ${CMAKE_CURRENT_LIST_DIR}/recipe.cpp)
  target_link_libraries(tubefx_web_reference PRIVATE tubefx::core PkgConfig::ALLEGRO)
  target_compile_options(tubefx_web_reference PRIVATE ${web_options})
  set_target_properties(tubefx_web_reference PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  return()
endif()

set(page ${PROJECT_BINARY_DIR}/page)
set(native ${PROJECT_BINARY_DIR}/native)

# The native half, with the host's compiler: the whole tree configured again
# in native/, of which only the texture and the reference are built.
# Under make, a recursive make, which shares the outer build's job slots.
set(native_targets texture tubefx_web_reference)
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(native_build $(MAKE) ${native_targets})
else()
  set(native_build ${CMAKE_COMMAND} --build ${native} --target ${native_targets})
endif()
include(ExternalProject)
ExternalProject_Add(web_native
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${native}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTUBEFX_TESTS=OFF -DTUBEFX_INSTALL=OFF -DTUBEFX_DEMO=ON
             -DTUBEFX_WEB=ON
  BUILD_COMMAND ${native_build}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${native}/XMetal.pcx ${native}/tubefx_web_reference)

add_custom_command(
  OUTPUT ${page}/XMetal.png
  COMMAND ${native}/tubefx_web_reference png ${native}/XMetal.pcx ${page}/XMetal.png
  DEPENDS web_native ${native}/XMetal.pcx ${native}/tubefx_web_reference
  COMMENT "Making the page's XMetal.png")
add_custom_target(web_texture ALL DEPENDS ${page}/XMetal.png)

# The module: recipe.cpp and the core, as tubefx_web.js and tubefx_web.wasm,
# loaded by the page and by its timing worker (timer.js).
add_executable(tubefx_web ${CMAKE_CURRENT_LIST_DIR}/recipe.cpp)
target_link_libraries(tubefx_web PRIVATE tubefx::core)
target_compile_options(tubefx_web PRIVATE ${web_options})
target_link_options(tubefx_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=tubefx_web -sENVIRONMENT=web,worker -sFILESYSTEM=0
  -sINITIAL_MEMORY=33554432 -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
set_target_properties(tubefx_web PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${page})
# emcc's JavaScript optimizer runs on Node.js, which finds Debian's acorn
# (node-acorn) only when told where Debian keeps its modules.
find_path(web_node_modules acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT web_node_modules)
  message(FATAL_ERROR "web/: emcc needs Node.js's acorn module (Debian's node-acorn, scripts/deps.sh web)")
endif()
set_target_properties(tubefx_web PROPERTIES
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${web_node_modules}")

foreach(file index.html page.js page.css timer.js)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${page}/${file} COPYONLY)
endforeach()

# The browser test.
include(${PROJECT_SOURCE_DIR}/tests/install/web/web_tests.cmake)
