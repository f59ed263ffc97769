# Installation: the core and, when built, the Allegro 4 layer, each library
# with its headers, pkg-config file and CMake targets of its own (so the core
# installs without the layer), the examples as source, and the demo with its
# texture (when built).
#
#   lib/libtubefx-core.a                the core (libtubefx-core.so.0.1 with -DBUILD_SHARED_LIBS=ON)
#   lib/libtubefx.a                     the Allegro 4 layer (libtubefx.so.0.1)
#   include/tubefx/core.h               the core's header, no platform header needed
#   include/tubefx/effects.h            #include <allegro.h>, then <tubefx/effects.h>
#   include/tubefx/version.h            TUBEFX_VERSION_*, included by both
#   bin/tube_demo
#   share/tubefx/XMetal.pcx             the demo reads it from the current directory
#   share/doc/tubefx/examples/          the examples' source, each a CMake project of its own
#   lib/pkgconfig/tubefx-core.pc        pkg-config --cflags --libs tubefx-core (no Allegro)
#   lib/pkgconfig/tubefx.pc             pkg-config --cflags --libs tubefx (requires allegro, tubefx-core)
#   lib/cmake/tubefx/                   find_package(tubefx [COMPONENTS core effects]),
#                                       targets tubefx::core and tubefx::effects
#   share/doc/tubefx/effects.md         the reference (tubefx(3) names it), with the
#                                       pictures and the page it links to
#
# Each file's COMPONENT is the Debian package it goes in (cmake/package.cmake):
# a shared library in the runtime package named from its soname
# (libtubefx-core0.1 for libtubefx-core.so.0.1), the rest of a library in
# its -dev package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TUBEFX_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tubefx)

# Each library in an export of its own: tubefx-<component>-targets.cmake.
# The layer's refers to tubefx::core, which the package's config file loads
# first.
set(tubefx_components core)
get_target_property(tubefx_soversion tubefx_core SOVERSION)
set(tubefx_core_runtime libtubefx-core${tubefx_soversion})
set(tubefx_layer_runtime libtubefx${tubefx_soversion})
# tubefx_install_library(<target> <export> <runtime package> <-dev package>)
function(tubefx_install_library target export runtime dev)
  install(TARGETS ${target} EXPORT ${export}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${dev}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${runtime} NAMELINK_COMPONENT ${dev}
                  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${runtime}
          FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT ${dev}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()
tubefx_install_library(tubefx_core tubefx-core-targets ${tubefx_core_runtime} libtubefx-core-dev)
if(TARGET effects)
  list(APPEND tubefx_components effects)
  tubefx_install_library(effects tubefx-effects-targets ${tubefx_layer_runtime} libtubefx-dev)
endif()
if(TARGET tube_demo)
  install(TARGETS tube_demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tube-demo)
  install(FILES ${PROJECT_BINARY_DIR}/XMetal.pcx DESTINATION ${CMAKE_INSTALL_DATADIR}/tubefx COMPONENT tube-demo)
endif()

# The examples, as source to read and build against the install (cmake -S
# <prefix>/share/doc/tubefx/examples/sdl2 ...), not as programs: they show
# how to use the libraries, and a program in bin/ should be one to run.
# The core's (sdl2, allegro5, bands and the common/ they share) and, with
# the layer, the Allegro 4 one (CMakeLists.txt and tubefx_example.c at the
# top).  cmake/package.cmake puts the same files in the -dev packages.
set(TUBEFX_CORE_EXAMPLES ${PROJECT_SOURCE_DIR}/examples/sdl2 ${PROJECT_SOURCE_DIR}/examples/allegro5
    ${PROJECT_SOURCE_DIR}/examples/bands ${PROJECT_SOURCE_DIR}/examples/common)
set(TUBEFX_LAYER_EXAMPLES ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt
    ${PROJECT_SOURCE_DIR}/examples/tubefx_example.c)
install(DIRECTORY ${TUBEFX_CORE_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT examples)
if(TARGET effects)
  install(FILES ${TUBEFX_LAYER_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT examples)
endif()

# pkg-config: the prefix is found from the .pc file's own place, so the
# installed tree can be moved (and cmake --install --prefix works).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TUBEFX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH TUBEFX_PC_UP "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" TUBEFX_PC_UP "${TUBEFX_PC_UP}")
  set(TUBEFX_PC_PREFIX "\${pcfiledir}/${TUBEFX_PC_UP}")
endif()
# The core is C++ inside: a static archive needs the C++ runtime and libm in
# every link, so they stand in Libs and a C program links with --libs alone;
# a shared library brings them itself.
get_target_property(tubefx_core_type tubefx_core TYPE)
if(tubefx_core_type STREQUAL "STATIC_LIBRARY")
  set(TUBEFX_PC_RUNTIME " -lstdc++ -lm")
else()
  set(TUBEFX_PC_RUNTIME "")
endif()
foreach(c IN LISTS tubefx_components)
  # Installed as part of the Debian package of that name (cmake/package.cmake).
  if(c STREQUAL "core")
    set(pc tubefx-core)
    set(pc_component libtubefx-core-dev)
  else()
    set(pc tubefx)
    set(pc_component libtubefx-dev)
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${pc_component})
  install(EXPORT tubefx-${c}-targets NAMESPACE tubefx:: DESTINATION ${TUBEFX_CMAKEDIR} COMPONENT ${pc_component})
endforeach()

# The CMake package: its config file loads the components asked for (or all
# that are installed).
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tubefxConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/tubefxConfig.cmake
                              INSTALL_DESTINATION ${TUBEFX_CMAKEDIR})
# 0.x: a new minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tubefxConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tubefxConfig.cmake ${PROJECT_BINARY_DIR}/tubefxConfigVersion.cmake
        DESTINATION ${TUBEFX_CMAKEDIR} COMPONENT libtubefx-core-dev)

# The reference, and the pictures and the page it links to, so that every
# link of the installed page leads somewhere.
install(FILES ${PROJECT_SOURCE_DIR}/docs/effects.md ${PROJECT_SOURCE_DIR}/docs/performance.md
              ${PROJECT_SOURCE_DIR}/docs/performance.png ${PROJECT_SOURCE_DIR}/docs/web.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT libtubefx-core-dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/gallery/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/gallery
        COMPONENT libtubefx-core-dev FILES_MATCHING PATTERN "*.png")
