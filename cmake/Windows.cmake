# The build for 64-bit Windows (cmake/mingw-w64-x86_64.cmake, tools/windows):
# what it leaves out, the vector kernels' stack, GoogleTest built for the
# target and Wine to run the tests.  Included by the top CMakeLists.txt when
# the target is Windows, after cmake/Tesmora.cmake.

if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  message(FATAL_ERROR "Tesmora builds for 64-bit Windows only: a 32-bit process has 2 GiB, "
                      "less than the largest digit counts need")
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "The Windows build is made with MinGW-w64's GCC (tools/windows)")
endif()

# The layers built for Windows so far: the arithmetic, host/ with its
# Windows side (host/CMakeLists.txt), the run, the commands, the console
# program tesmora.exe and the native Win32 window tesmora-gui.exe, with the
# tests that need no POSIX call and no oracle.
# The texts' catalogue is read by the program's own reader (no gettext); the
# history (SQLite), the Qt window, the .deb
# packages and the tests that need GMP or MPFR (not built for MinGW) stay
# with the Linux build.
set(TESMORA_WINDOWS_LAYERS cpu fft bignum fftmul newton host run app)
message(STATUS "Windows build: the layers cpu, fft, bignum, fftmul, newton, host, run and app, "
               "tesmora.exe, tesmora-gui.exe (Win32), the compiled catalogue, and their tests "
               "that need neither POSIX nor GMP/MPFR")
message(STATUS "Windows build leaves out: gettext (the program reads its "
               "catalogue itself), libedit, nettle, iconv, SQLite (no history), Qt, "
               "the Debian packages, the shell tests and the tests against GMP and MPFR")

# GCC for Windows keeps the stack aligned to 16 bytes only, yet spills AVX
# registers to 32- and 64-byte slots with aligned moves, which fault when the
# slot is not aligned.  The assembler writes every aligned vector move as the
# unaligned one (as fast on aligned data), so no spill, and no aligned load of
# a stack array, can fault.
if(TESMORA_X86_VECTORS)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-Wa,-muse-unaligned-vector-move")
  check_cxx_source_compiles("int main() { return 0; }" TESMORA_UNALIGNED_VECTOR_MOVES)
  unset(CMAKE_REQUIRED_FLAGS)
  if(TESMORA_UNALIGNED_VECTOR_MOVES)
    add_compile_options(-Wa,-muse-unaligned-vector-move)
  else()
    message(WARNING "The assembler lacks -muse-unaligned-vector-move (binutils 2.38 or later): "
                    "the AVX2 and AVX-512 kernels are left out, only the plain ones built")
    set(TESMORA_X86_VECTORS OFF)
  endif()
endif()

if(TESMORA_TESTS)
  # GoogleTest from its sources (Debian's googletest), built by the cross
  # compiler; its own warnings are not ours.
  set(TESMORA_GTEST_SOURCE /usr/src/googletest CACHE PATH "The sources of GoogleTest")
  if(NOT EXISTS ${TESMORA_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${TESMORA_GTEST_SOURCE} (Debian package googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TESMORA_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)

  # The tests run under Wine (64-bit, the binary itself: the wrapper in PATH
  # looks for a 32-bit side this system need not have), in a prefix of this
  # build made once at configure time, without Wine's notes on standard error
  # and without the Mono and Gecko installers (there is no network).
  find_program(TESMORA_WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
  find_program(TESMORA_WINE64 wine64)
  find_program(TESMORA_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(TESMORA_WINESERVER NAMES wineserver64 wineserver)
  if(NOT TESMORA_WINE64 OR NOT TESMORA_WINESERVER)
    message(FATAL_ERROR "The tests of the Windows build run under Wine (Debian packages wine, wine64); "
                        "without Wine configure with -DTESMORA_TESTS=OFF")
  endif()
  set(TESMORA_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
  # The Linux build's program, whose files the end-to-end test of tesmora.exe
  # compares with its own; without it, the files are checked by themselves.
  set(TESMORA_LINUX_PROGRAM "" CACHE FILEPATH "The Linux build's tesmora, to compare files with")
  set(TESMORA_WINE_ENV WINEPREFIX=${TESMORA_WINE_PREFIX} WINEDEBUG=-all
                       "WINEDLLOVERRIDES=mscoree,mshtml=")
  if(NOT EXISTS ${TESMORA_WINE_PREFIX}/system.reg)
    message(STATUS "Making the Wine prefix ${TESMORA_WINE_PREFIX}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${TESMORA_WINE_ENV} ${TESMORA_WINE64} wineboot -i
                    RESULT_VARIABLE wineboot_status OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${TESMORA_WINE_ENV} ${TESMORA_WINESERVER} -w)
    if(NOT wineboot_status EQUAL 0 OR NOT EXISTS ${TESMORA_WINE_PREFIX}/system.reg)
      file(REMOVE_RECURSE ${TESMORA_WINE_PREFIX})
      message(FATAL_ERROR "Wine could not make its prefix ${TESMORA_WINE_PREFIX} (wineboot: ${wineboot_status})")
    endif()
  endif()
  # Every test whose command is a target of this build runs through it.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${TESMORA_WINE_ENV} ${TESMORA_WINE64})
  # A test program's first start under Wine takes seconds.
  set(TESMORA_DISCOVERY_TIMEOUT 120)
endif()

# Every aligned vector move of the arithmetic's machine code is gone: what
# keeps a spilled AVX register from faulting, whichever MinGW compiler built it.
if(TESMORA_TESTS AND TESMORA_X86_VECTORS)
  add_test(NAME windows_vector_moves
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
                   "-DFILES=$<TARGET_FILE:tesmora_fft>;$<TARGET_FILE:tesmora_bignum>;$<TARGET_FILE:tesmora_fftmul>"
                   -P ${CMAKE_CURRENT_LIST_DIR}/VectorMoves.cmake)
endif()

# Every program links the compiler's run-time statically: no DLL beside it.
if(TESMORA_TESTS)
  add_test(NAME windows_static_programs
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
                   "-DFILES=$<TARGET_FILE:fft_paths_test>;$<TARGET_FILE:host_windows_digest_test>;$<TARGET_FILE:tesmora>;$<TARGET_FILE:tesmora-gui>"
                   -P ${CMAKE_CURRENT_LIST_DIR}/WindowsImports.cmake)
endif()
