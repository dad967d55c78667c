# Windows x86-64 from Linux with Debian's mingw-w64 (the posix-thread compiler, which has
# std::thread), linked statically so that the .exe needs no DLL beside it.
#   cmake -S . -B build/windows-x86-64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLVAREN_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${TOLVAREN_CROSS_TRIPLE}-g++-posix)
set(CMAKE_C_COMPILER ${TOLVAREN_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${TOLVAREN_CROSS_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLVAREN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The main thread's stack as large as on Linux (Windows gives 1 MB): the search recurses
# on it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--stack,8388608")
