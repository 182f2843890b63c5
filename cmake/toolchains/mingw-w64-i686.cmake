# Cross build of 32-bit x86 Windows programs with MinGW-w64: the micro player
# (scripts/build-windows.sh). The other programs are 64-bit only.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORVALIN_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
