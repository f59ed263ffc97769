# Installation: the static library and its headers, the demo with its texture
# and the C example (when built), a pkg-config file and a CMake package.
#
#   lib/libeffects.a
#   include/tubefx/effects.h            #include <allegro.h>, then <tubefx/effects.h>
#   include/tubefx/version.h            TUBEFX_VERSION_*, included by effects.h
#   bin/tube_demo, bin/tubefx_example
#   share/tubefx/XMetal.pcx             the demo reads it from the current directory
#   lib/pkgconfig/tubefx.pc             pkg-config --cflags --libs tubefx
#   lib/cmake/tubefx/                   find_package(tubefx), target tubefx::effects
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TUBEFX_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tubefx)

install(TARGETS effects EXPORT tubefxTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET tube_demo)
  install(TARGETS tube_demo tubefx_example RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/XMetal.pcx DESTINATION ${CMAKE_INSTALL_DATADIR}/tubefx)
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
configure_file(${CMAKE_CURRENT_LIST_DIR}/tubefx.pc.in ${PROJECT_BINARY_DIR}/tubefx.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tubefx.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# CMake package.
install(EXPORT tubefxTargets NAMESPACE tubefx:: DESTINATION ${TUBEFX_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tubefxConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/tubefxConfig.cmake
                              INSTALL_DESTINATION ${TUBEFX_CMAKEDIR})
# 0.x: a new minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tubefxConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tubefxConfig.cmake ${PROJECT_BINARY_DIR}/tubefxConfigVersion.cmake
        DESTINATION ${TUBEFX_CMAKEDIR})
