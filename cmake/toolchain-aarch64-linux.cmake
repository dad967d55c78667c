# Linux aarch64 from x86-64 with Debian's cross compiler, linked statically so that the
# binary runs on any aarch64 Linux (and under qemu-aarch64 without a sysroot).
#   cmake -S . -B build/linux-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TOLVAREN_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER ${TOLVAREN_CROSS_TRIPLE}-g++)
set(CMAKE_C_COMPILER ${TOLVAREN_CROSS_TRIPLE}-gcc)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLVAREN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
