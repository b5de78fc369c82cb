# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the posix thread flavour, whose GCC
# has std::thread and std::mutex) and runs the built programs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELPO_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELPO_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELPO_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${KELPO_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELPO_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file to ship: the C++ runtime, libgcc and winpthread linked in, symbols stripped.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")

# ctest and gtest_discover_tests run every Windows program through this wrapper.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
