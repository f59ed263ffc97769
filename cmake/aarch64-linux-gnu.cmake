# Cross build for 64-bit ARM Linux with Debian's cross toolchain
# (g++-aarch64-linux-gnu), against Debian's arm64 Allegro unpacked into a
# sysroot (scripts/test_arm64.sh makes it; arm64 liballegro4-dev is never
# installed on the host, where it would replace the amd64 one):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DTUBEFX_ARM64_SYSROOT=<dir>
#
# The sysroot holds the unpacked packages under usr/ and the cross
# toolchain's C and C++ runtimes linked into lib/, so that qemu-aarch64 -L
# <dir> finds the dynamic loader and every library there.  The compiler keeps
# its own sysroot (/usr/aarch64-linux-gnu); pkg-config and the find_* calls
# look in ours.  Tests (and tools run at build time) go through qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Default: <build>/sysroot.  The toolchain file is read again inside every
# try_compile project, whose binary directory is another one: pass the value on.
if(NOT TUBEFX_ARM64_SYSROOT)
  if(DEFINED ENV{TUBEFX_ARM64_SYSROOT})
    set(TUBEFX_ARM64_SYSROOT "$ENV{TUBEFX_ARM64_SYSROOT}")
  else()
    set(TUBEFX_ARM64_SYSROOT "${CMAKE_BINARY_DIR}/sysroot")
  endif()
endif()
set(TUBEFX_ARM64_SYSROOT "${TUBEFX_ARM64_SYSROOT}" CACHE PATH "Unpacked Debian arm64 packages (scripts/test_arm64.sh)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TUBEFX_ARM64_SYSROOT)
if(NOT EXISTS "${TUBEFX_ARM64_SYSROOT}/usr/include/allegro.h")
  message(FATAL_ERROR "No arm64 Allegro in ${TUBEFX_ARM64_SYSROOT}: scripts/test_arm64.sh makes the sysroot")
endif()

set(CMAKE_FIND_ROOT_PATH "${TUBEFX_ARM64_SYSROOT}" /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_LIBDIR}
    "${TUBEFX_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${TUBEFX_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${TUBEFX_ARM64_SYSROOT}")
unset(ENV{PKG_CONFIG_PATH})

# Libraries named bare (-lX11) and those that Allegro itself links are found
# at link time in the sysroot as well as in the toolchain's.
set(_tubefx_libdir "${TUBEFX_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${_tubefx_libdir} -Wl,-rpath-link,${_tubefx_libdir}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${TUBEFX_ARM64_SYSROOT}")
