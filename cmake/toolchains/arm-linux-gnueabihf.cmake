# Cross-compiling for 32-bit ARM with hardware floating point (armhf) Linux with Debian's
# arm-linux-gnueabihf tools.
set(MORLAVEX_CROSS_TRIPLET arm-linux-gnueabihf)
set(MORLAVEX_CROSS_PROCESSOR arm)
set(MORLAVEX_CROSS_QEMU qemu-arm)
set(MORLAVEX_DEB_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
