# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers, the
# POSIX-threads variant (std::thread needs it), linked statically so that no
# DLL of the compiler's run-time has to sit beside the programs:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# (tools/windows does that).  32-bit Windows is not a target.
set(CMAKE_SYSTEM_NAME Windows)
# Without it the vector kernels would be left out (cmake/Tesmora.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESMORA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESMORA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESMORA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TESMORA_MINGW_PREFIX}-windres)

# The target's headers and libraries only from the MinGW tree; programs
# (Python, msgfmt, Wine) from this system.
set(CMAKE_FIND_ROOT_PATH /usr/${TESMORA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run-times and winpthread linked in: one .exe, no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
