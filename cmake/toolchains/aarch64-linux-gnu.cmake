# Cross-compiling for 64-bit ARM (arm64) Linux with Debian's aarch64-linux-gnu tools.
set(MORLAVEX_CROSS_TRIPLET aarch64-linux-gnu)
set(MORLAVEX_CROSS_PROCESSOR aarch64)
set(MORLAVEX_CROSS_QEMU qemu-aarch64)
set(MORLAVEX_DEB_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
