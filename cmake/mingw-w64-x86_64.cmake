# Cross-build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the
# posix thread model, which std::thread needs). `make test-windows` uses it:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PRAXORA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PRAXORA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PRAXORA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PRAXORA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PRAXORA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe per program: no libstdc++, libgcc or winpthread DLLs to carry.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine on this machine.
find_program(PRAXORA_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(PRAXORA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PRAXORA_WINE})
endif()
