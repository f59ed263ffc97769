# Included right after the top-level project() when CMAKE_PROJECT_INCLUDE
# names it, as the preset `web` does: includes the web page's build
# (web.cmake) at the end of the top-level CMakeLists.txt, once the core's
# target and the project's options exist.
include_guard(GLOBAL)
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
if(EMSCRIPTEN)
  enable_testing()
endif()
set(tubefx_web_dir ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER CALL include ${tubefx_web_dir}/web.cmake)
