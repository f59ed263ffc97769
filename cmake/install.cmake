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
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TUBEFX_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tubefx)

# Each library in an export of its own: tubefx-<component>-targets.cmake.
# The layer's refers to tubefx::core, which the package's config file loads
# first.
set(tubefx_components core)
install(TARGETS tubefx_core EXPORT tubefx-core-targets COMPONENT libtubefx-core-dev
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET effects)
  list(APPEND tubefx_components effects)
  install(TARGETS effects EXPORT tubefx-effects-targets COMPONENT libtubefx-dev
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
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
