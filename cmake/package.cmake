# Debian packages, with CPack's DEB generator, one package a component
# (scripts/package.sh configures a shared build for them, with a static
# build's archives, and runs cpack):
#
#   libtubefx-core0.1    the shared core, libtubefx-core.so.0.1 (the package
#                        named from the soname, as Debian names them), and its
#                        shlibs file
#   libtubefx-core-dev   the core's development files: the libtubefx-core.so
#                        link, libtubefx-core.a (from the static build named by
#                        TUBEFX_PACKAGE_STATIC_LIBDIR), <tubefx/core.h>,
#                        <tubefx/version.h>, tubefx-core.pc, the CMake package
#                        (its config files and the component core), tubefx(3)
#                        and the reference in /usr/share/doc/libtubefx-core-dev/;
#                        depends on libtubefx-core0.1 of this version
#   libtubefx0.1         the shared Allegro 4 layer, libtubefx.so.0.1, and its
#                        shlibs file
#   libtubefx-dev        the layer's: the libtubefx.so link, libtubefx.a,
#                        <tubefx/effects.h>, tubefx.pc, the CMake component
#                        effects; depends on liballegro4-dev, libtubefx0.1 and
#                        libtubefx-core-dev of this version
#   tube-demo            /usr/bin/tube_demo, /usr/share/tubefx/XMetal.pcx, its
#                        manual page, desktop entry and icons; linked with the
#                        shared libraries, so it depends on the two runtime
#                        packages (and, by dpkg-shlibdeps, on what else the
#                        binary needs)
#
# A static build makes the -dev packages alone, with the archives.  Each
# install() rule names its package as its COMPONENT.  What is installed
# without a COMPONENT (the component "Unspecified") goes into tube-demo.  Each
# package gets /usr/share/doc/<package>/copyright (machine-readable, from
# LICENSE) and changelog.Debian.gz (from CHANGELOG.md), and the -dev packages
# the examples' source in /usr/share/doc/<package>/examples (the core's in
# libtubefx-core-dev, the Allegro 4 one in libtubefx-dev), installed only by
# a component's install, never by a plain `cmake --install`, which puts the
# examples (the component examples, in no package) in share/doc/tubefx.
if(NOT PROJECT_IS_TOP_LEVEL OR NOT TUBEFX_INSTALL)
  return()
endif()

# For a real upload, set the first two to the maintainer's name and address
# and the project's home page (README.md, "Debian packages").
set(TUBEFX_PACKAGE_MAINTAINER "tubefx developers <tubefx@example.org>"
    CACHE STRING "The Maintainer of the Debian packages: a name and <address>")
set(TUBEFX_PACKAGE_HOMEPAGE "https://tubefx.example.org/"
    CACHE STRING "The Homepage of the Debian packages, and the Source of their copyright file")
set(TUBEFX_PACKAGE_RELEASE 1 CACHE STRING "The Debian revision of the packages (the -N of VERSION-N)")
set(TUBEFX_PACKAGE_STATIC_LIBDIR "" CACHE PATH
    "The library directory of a static install of the same source, whose archives the -dev packages of a shared build carry too")
set(tubefx_deb_version "${PROJECT_VERSION}-${TUBEFX_PACKAGE_RELEASE}")

get_target_property(tubefx_deb_core_type tubefx_core TYPE)
set(tubefx_deb_shared OFF)
if(tubefx_deb_core_type STREQUAL "SHARED_LIBRARY")
  set(tubefx_deb_shared ON)
endif()
set(tubefx_deb_packages libtubefx-core-dev)
if(tubefx_deb_shared)
  list(PREPEND tubefx_deb_packages ${tubefx_core_runtime})
endif()
if(TARGET effects)
  if(tubefx_deb_shared)
    list(APPEND tubefx_deb_packages ${tubefx_layer_runtime})
  endif()
  list(APPEND tubefx_deb_packages libtubefx-dev)
endif()
if(TARGET tube_demo)
  list(APPEND tubefx_deb_packages tube-demo)
endif()

# A shared build's -dev packages carry the static archives of a static
# build too, as Debian's do.
if(tubefx_deb_shared AND TUBEFX_PACKAGE_STATIC_LIBDIR)
  set(tubefx_deb_archives libtubefx-core-dev:libtubefx-core.a)
  if(TARGET effects)
    list(APPEND tubefx_deb_archives libtubefx-dev:libtubefx.a)
  endif()
  foreach(item IN LISTS tubefx_deb_archives)
    string(REPLACE ":" ";" item "${item}")
    list(GET item 0 pkg)
    list(GET item 1 archive)
    if(NOT EXISTS "${TUBEFX_PACKAGE_STATIC_LIBDIR}/${archive}")
      message(FATAL_ERROR "TUBEFX_PACKAGE_STATIC_LIBDIR: there is no ${TUBEFX_PACKAGE_STATIC_LIBDIR}/${archive}")
    endif()
    install(FILES "${TUBEFX_PACKAGE_STATIC_LIBDIR}/${archive}" DESTINATION ${CMAKE_INSTALL_LIBDIR}
            COMPONENT ${pkg} EXCLUDE_FROM_ALL)
  endforeach()
elseif(TUBEFX_PACKAGE_STATIC_LIBDIR)
  message(WARNING "TUBEFX_PACKAGE_STATIC_LIBDIR is ignored: this build's libraries are static already")
endif()

# ---- /usr/share/doc/<package>: copyright and changelog.Debian.gz ----------

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
                                                               ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set(tubefx_deb_doc ${PROJECT_BINARY_DIR}/deb-doc)
file(MAKE_DIRECTORY ${tubefx_deb_doc})

# tubefx_read_lines(<file> <var>): the file's lines as a list, each ";",
# "[" and "]" kept as a mark that tubefx_unmark() turns back.
function(tubefx_read_lines file var)
  file(READ ${file} text)
  string(REPLACE ";" "<tubefx-semicolon>" text "${text}")
  # Brackets would hold list separators together.
  string(REPLACE "[" "<tubefx-open>" text "${text}")
  string(REPLACE "]" "<tubefx-close>" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
macro(tubefx_unmark var)
  string(REPLACE "<tubefx-semicolon>" ";" ${var} "${${var}}")
  string(REPLACE "<tubefx-open>" "[" ${var} "${${var}}")
  string(REPLACE "<tubefx-close>" "]" ${var} "${${var}}")
endmacro()
# tubefx_rfc2822_noon(YYYY-MM-DD <var>): "Thu, 24 Dec 2026 12:00:00 +0000",
# the weekday by Sakamoto's method.
function(tubefx_rfc2822_noon day var)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ "${day}")
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR i "${m} - 1")
  list(GET offsets ${i} t)
  set(yy ${y})
  if(m LESS 3)
    math(EXPR yy "${y} - 1")
  endif()
  math(EXPR w "(${yy} + ${yy} / 4 - ${yy} / 100 + ${yy} / 400 + ${t} + ${d}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${w} wd)
  list(GET months ${i} mon)
  if(d LESS 10)
    set(d "0${d}")
  endif()
  set(${var} "${wd}, ${d} ${mon} ${y} 12:00:00 +0000" PARENT_SCOPE)
endfunction()

# debian/copyright in the machine-readable format, from LICENSE: its first
# line names the holders ("Copyright (c) YEAR HOLDERS"), the rest, after a
# blank line, is the zlib licence's text.
tubefx_read_lines(${PROJECT_SOURCE_DIR}/LICENSE tubefx_license_lines)
list(POP_FRONT tubefx_license_lines tubefx_license_holder)
if(NOT tubefx_license_holder MATCHES "^Copyright \\([cC]\\) (.+)$")
  message(FATAL_ERROR "LICENSE does not start with a line 'Copyright (c) YEAR HOLDERS'")
endif()
set(tubefx_license_holder "${CMAKE_MATCH_1}")
set(tubefx_license_text "")
set(tubefx_license_started FALSE)
foreach(line IN LISTS tubefx_license_lines)
  string(STRIP "${line}" stripped)
  if(NOT tubefx_license_started AND stripped STREQUAL "")
    continue()
  endif()
  set(tubefx_license_started TRUE)
  if(stripped STREQUAL "")
    string(APPEND tubefx_license_text " .\n")
  else()
    string(APPEND tubefx_license_text " ${line}\n")
  endif()
endforeach()
tubefx_unmark(tubefx_license_text)
file(WRITE ${tubefx_deb_doc}/copyright.new
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n"
     "Upstream-Contact: ${TUBEFX_PACKAGE_MAINTAINER}\n"
     "Source: ${TUBEFX_PACKAGE_HOMEPAGE}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${tubefx_license_holder}\n"
     "License: Zlib\n"
     "\n"
     "License: Zlib\n"
     "${tubefx_license_text}")
file(COPY_FILE ${tubefx_deb_doc}/copyright.new ${tubefx_deb_doc}/copyright ONLY_IF_DIFFERENT)

# The Debian changelog from CHANGELOG.md: each "## VERSION - YYYY-MM-DD"
# section an entry VERSION-1, each "- " item (and its indented lines) a "*"
# item, the entry dated at noon UTC of its day.
tubefx_read_lines(${PROJECT_SOURCE_DIR}/CHANGELOG.md tubefx_changes)
set(tubefx_deb_changelog "")
set(tubefx_entry_open FALSE)
set(tubefx_first_version "")
macro(tubefx_close_entry)
  if(tubefx_entry_open)
    string(APPEND tubefx_deb_changelog "\n -- ${TUBEFX_PACKAGE_MAINTAINER}  ${tubefx_entry_date}\n")
  endif()
endmacro()
foreach(line IN LISTS tubefx_changes)
  string(REPLACE "`" "" line "${line}")
  if(line MATCHES "^## +([0-9][^ ]*) +- +([0-9][0-9][0-9][0-9]-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])) *$")
    set(version "${CMAKE_MATCH_1}")
    set(day "${CMAKE_MATCH_2}")
    tubefx_close_entry()
    if(NOT tubefx_first_version)
      set(tubefx_first_version "${version}")
    else()
      string(APPEND tubefx_deb_changelog "\n")
    endif()
    tubefx_rfc2822_noon(${day} tubefx_entry_date)
    string(APPEND tubefx_deb_changelog "${PROJECT_NAME} (${version}-${TUBEFX_PACKAGE_RELEASE}) bookworm; urgency=medium\n\n")
    set(tubefx_entry_open TRUE)
  elseif(tubefx_entry_open AND line MATCHES "^- (.*)$")
    string(APPEND tubefx_deb_changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(tubefx_entry_open AND line MATCHES "^  +([^ ].*)$")
    string(APPEND tubefx_deb_changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
tubefx_close_entry()
if(NOT tubefx_first_version STREQUAL PROJECT_VERSION)
  message(WARNING "CHANGELOG.md's latest version is '${tubefx_first_version}', the project's ${PROJECT_VERSION}: "
                  "add a section '## ${PROJECT_VERSION} - YYYY-MM-DD' for the packages' changelog")
endif()
tubefx_unmark(tubefx_deb_changelog)
file(WRITE ${tubefx_deb_doc}/changelog.Debian.new "${tubefx_deb_changelog}")
file(COPY_FILE ${tubefx_deb_doc}/changelog.Debian.new ${tubefx_deb_doc}/changelog.Debian ONLY_IF_DIFFERENT)
# gzip -9n: no name, no time stamp, the same bytes on every build.
if(${tubefx_deb_doc}/changelog.Debian IS_NEWER_THAN ${tubefx_deb_doc}/changelog.Debian.gz)
  execute_process(COMMAND gzip -9n -c ${tubefx_deb_doc}/changelog.Debian
                  OUTPUT_FILE ${tubefx_deb_doc}/changelog.Debian.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n of the packages' changelog failed")
  endif()
endif()

foreach(pkg IN LISTS tubefx_deb_packages)
  install(FILES ${tubefx_deb_doc}/copyright ${tubefx_deb_doc}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${pkg} COMPONENT ${pkg} EXCLUDE_FROM_ALL)
endforeach()
install(DIRECTORY ${TUBEFX_CORE_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libtubefx-core-dev/examples
        COMPONENT libtubefx-core-dev EXCLUDE_FROM_ALL)
if(TARGET effects)
  install(FILES ${TUBEFX_LAYER_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libtubefx-dev/examples
          COMPONENT libtubefx-dev EXCLUDE_FROM_ALL)
endif()

# ---- CPack ------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the tubefx developers")
set(CPACK_PACKAGE_CONTACT "${TUBEFX_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The packages install where this build was configured to (/usr for them).
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# Manual pages gzip'd and static archives without debug sections, in the
# staging tree before the packages are made.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb-staging.cmake)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${tubefx_deb_packages})
if(TARGET tube_demo)
  # What has no COMPONENT of its own goes with the demo: both components in
  # one group, packaged as tube-demo.
  list(APPEND CPACK_COMPONENTS_ALL Unspecified)
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  set(CPACK_COMPONENT_TUBE-DEMO_GROUP tube-demo)
  set(CPACK_COMPONENT_UNSPECIFIED_GROUP tube-demo)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TUBEFX_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE ${PROJECT_NAME})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TUBEFX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TUBEFX_PACKAGE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The runtime packages' shlibs files: "libtubefx-core 0.1 libtubefx-core0.1 (>= 0.1.0)".
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# dpkg-shlibdeps finds the tree's own shared libraries where the build made
# them, and ignores them: what tube-demo needs of them is set below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "")
foreach(t tubefx_core effects)
  if(TARGET ${t})
    get_target_property(dir ${t} LIBRARY_OUTPUT_DIRECTORY)
    if(NOT dir)
      get_target_property(dir ${t} BINARY_DIR)
    endif()
    list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${dir})
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(tubefx_deb_about
    "tubefx mixes 16-bit (5-6-5) and 32-bit (8-8-8) packed pixels with results
exact to the bit: blends, a motion trail, a tint, row smears, a crossfade
weighted at four corners, wrap-around bilinear sampling, sub-pixel splats
and anti-aliased lines, with SIMD bodies (SSE2, AVX2 and AVX-512, or NEON)
chosen at run time.")

# The development files of the C++ library the compiler links with
# (libstdc++-N-dev), for libtubefx-core-dev below.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so OUTPUT_VARIABLE tubefx_libstdcxx
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(tubefx_libstdcxx_dev "")
if(IS_ABSOLUTE "${tubefx_libstdcxx}")
  cmake_path(SET tubefx_libstdcxx NORMALIZE "${tubefx_libstdcxx}")
  execute_process(COMMAND dpkg-query -S "${tubefx_libstdcxx}" OUTPUT_VARIABLE tubefx_libstdcxx_dev
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^([^:,]+).*$" "\\1" tubefx_libstdcxx_dev "${tubefx_libstdcxx_dev}")
endif()
if(tubefx_libstdcxx_dev MATCHES "^libstdc\\+\\+-[0-9]+-dev$")
  set(tubefx_deb_libstdcxx_dev "${tubefx_libstdcxx_dev} | libstdc++-dev")
else()
  set(tubefx_deb_libstdcxx_dev "libstdc++-dev")
endif()
# A -dev package of a shared build depends on its runtime package of this
# very version.
set(tubefx_deb_core_needs "")
set(tubefx_deb_layer_needs "")
set(tubefx_deb_core_kinds "static, libtubefx-core.a")
set(tubefx_deb_layer_kinds "static, libtubefx.a")
if(tubefx_deb_shared)
  set(tubefx_deb_core_needs "${tubefx_core_runtime} (= ${tubefx_deb_version}), ")
  set(tubefx_deb_layer_needs "${tubefx_layer_runtime} (= ${tubefx_deb_version}), ")
  set(tubefx_deb_core_kinds "shared")
  set(tubefx_deb_layer_kinds "shared")
  if(TUBEFX_PACKAGE_STATIC_LIBDIR)
    set(tubefx_deb_core_kinds "shared, and static as libtubefx-core.a")
    set(tubefx_deb_layer_kinds "shared, and static as libtubefx.a")
  endif()
endif()

string(TOUPPER "${tubefx_core_runtime}" tubefx_deb_core_runtime_component)
string(TOUPPER "${tubefx_layer_runtime}" tubefx_deb_layer_runtime_component)
set(CPACK_DEBIAN_${tubefx_deb_core_runtime_component}_PACKAGE_NAME ${tubefx_core_runtime})
set(CPACK_DEBIAN_${tubefx_deb_core_runtime_component}_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_${tubefx_deb_core_runtime_component}_DESCRIPTION
    "bit-exact packed-pixel effects over plain pixel buffers
${tubefx_deb_about}

This package holds the core, which works on any memory that holds pixels
and needs no platform library: the shared library libtubefx-core.so.${tubefx_soversion}.")

# The runtime packages update the dynamic linker's cache as Debian's do,
# with libc's ldconfig trigger alone.  CPack writes postinst and postrm
# scripts that run ldconfig for a package of shared libraries unless
# CONTROL_EXTRA names scripts of those names: the names of files that do not
# exist turn them off (CPack skips such files, saying so in cpack.log).
file(WRITE ${tubefx_deb_doc}/triggers "activate-noawait ldconfig\n")
foreach(component ${tubefx_deb_core_runtime_component} ${tubefx_deb_layer_runtime_component})
  set(CPACK_DEBIAN_${component}_PACKAGE_CONTROL_EXTRA ${tubefx_deb_doc}/triggers
      ${tubefx_deb_doc}/no-scripts/postinst ${tubefx_deb_doc}/no-scripts/postrm)
endforeach()

set(CPACK_DEBIAN_LIBTUBEFX-CORE-DEV_PACKAGE_NAME libtubefx-core-dev)
set(CPACK_DEBIAN_LIBTUBEFX-CORE-DEV_PACKAGE_SECTION libdevel)
# The core is C++ inside: a static link needs the C++ runtime (pkg-config
# --static --libs tubefx-core gives -lstdc++, the CMake target tubefx::core
# gives it to every link), so its users need the development files of the
# C++ library it was built with, even for a C program.
set(CPACK_DEBIAN_LIBTUBEFX-CORE-DEV_PACKAGE_DEPENDS "${tubefx_deb_core_needs}${tubefx_deb_libstdcxx_dev}")
set(CPACK_DEBIAN_LIBTUBEFX-CORE-DEV_DESCRIPTION
    "bit-exact packed-pixel effects over plain pixel buffers (development)
${tubefx_deb_about}

This package holds the development files of the core, which works on any
memory that holds pixels and needs no platform library: the library
libtubefx-core (${tubefx_deb_core_kinds}), the headers
<tubefx/core.h> and <tubefx/version.h>, the pkg-config module tubefx-core,
the CMake package tubefx with its component core, the manual page
tubefx(3) and the reference of every routine with its pictures.")

set(CPACK_DEBIAN_${tubefx_deb_layer_runtime_component}_PACKAGE_NAME ${tubefx_layer_runtime})
set(CPACK_DEBIAN_${tubefx_deb_layer_runtime_component}_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_${tubefx_deb_layer_runtime_component}_DESCRIPTION
    "bit-exact packed-pixel effects for Allegro 4 bitmaps
${tubefx_deb_about}

This package holds the Allegro 4 layer, the same routines over Allegro 4
memory bitmaps: the shared library libtubefx.so.${tubefx_soversion}.")

set(CPACK_DEBIAN_LIBTUBEFX-DEV_PACKAGE_NAME libtubefx-dev)
set(CPACK_DEBIAN_LIBTUBEFX-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBTUBEFX-DEV_PACKAGE_DEPENDS
    "${tubefx_deb_layer_needs}liballegro4-dev, libtubefx-core-dev (= ${tubefx_deb_version})")
set(CPACK_DEBIAN_LIBTUBEFX-DEV_DESCRIPTION
    "bit-exact packed-pixel effects for Allegro 4 bitmaps (development)
${tubefx_deb_about}

This package holds the development files of the Allegro 4 layer, the same
routines over Allegro 4 memory bitmaps, built on the core of
libtubefx-core-dev: the library libtubefx (${tubefx_deb_layer_kinds}),
the header <tubefx/effects.h>, the pkg-config module tubefx and the
component effects of the CMake package tubefx.")

set(CPACK_DEBIAN_TUBE-DEMO_PACKAGE_NAME tube-demo)
set(CPACK_DEBIAN_TUBE-DEMO_PACKAGE_SECTION graphics)
if(tubefx_deb_shared)
  # The tree's own libraries, at least the version the demo was built with
  # (as their shlibs files say); dpkg-shlibdeps adds the rest.
  set(CPACK_DEBIAN_TUBE-DEMO_PACKAGE_DEPENDS
      "${tubefx_layer_runtime} (>= ${tubefx_deb_version}), ${tubefx_core_runtime} (>= ${tubefx_deb_version})")
endif()
set(CPACK_DEBIAN_TUBE-DEMO_DESCRIPTION
    "animated tube of textured triangles with a fading motion trail
tube_demo draws a twisting tube of textured triangles with a fading motion
trail, composed at 320x200 in 16 bits and shown filling the screen in sharp
whole-number blocks, at 70 frames a second, until a key is pressed. It runs
full screen or in a window (--window), and Alt+Enter switches between them.

It shows the tubefx pixel-effects toolkit at work, on a brushed-metal
texture of its own.")

include(CPack)
