# Cross-compiles for ARMv7-A with NEON and runs the results under qemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7-a)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_C_FLAGS_INIT "-march=armv7-a -mfpu=neon -mfloat-abi=hard")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT} -Wno-psabi")
# Threads get 1 MB of stack, as on Android. qemu is slow to reuse addresses, and with stacks of 8 MB a test that
# starts many threads runs out of the range that the address sanitizer covers.
set(CMAKE_CROSSCOMPILING_EMULATOR prlimit --stack=1048576 qemu-arm -L /usr/arm-linux-gnueabihf)
