# The settings both MinGW-w64 cross builds share; the toolchain file that
# includes this one names the target triple and processor first.
#
#   QUORVALIN_MINGW_PREFIX  the compilers' prefix, e.g. x86_64-w64-mingw32
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model, so std::thread and std::mutex exist.
set(CMAKE_C_COMPILER   ${QUORVALIN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVALIN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${QUORVALIN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVALIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
