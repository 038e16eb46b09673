# What every cross build with Debian's tools shares, included by the toolchain files beside it,
# which set MORLAVEX_CROSS_TRIPLET (the tools' prefix and the multiarch folder),
# MORLAVEX_CROSS_PROCESSOR, MORLAVEX_CROSS_QEMU and MORLAVEX_DEB_ARCHITECTURE. The target's
# libraries come from a multiarch install (dpkg --add-architecture; scripts/setup-cross.sh); the
# programs the build runs (the seek snapshots, the man pages) run under qemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${MORLAVEX_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${MORLAVEX_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MORLAVEX_CROSS_TRIPLET}-g++)
set(CMAKE_ASM_COMPILER ${MORLAVEX_CROSS_TRIPLET}-gcc)
set(CMAKE_LIBRARY_ARCHITECTURE ${MORLAVEX_CROSS_TRIPLET})
set(CMAKE_CROSSCOMPILING_EMULATOR ${MORLAVEX_CROSS_QEMU} -L /usr/${MORLAVEX_CROSS_TRIPLET})
# pkg-config answers for the target's libraries, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${MORLAVEX_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
