# Cross-compiles for 32-bit Windows with Debian's mingw-w64 (posix thread model:
# std::thread and std::mutex, which Google Test needs, exist only there).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(SKELMAR_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${SKELMAR_MINGW_PREFIX}-gcc-posix ${SKELMAR_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${SKELMAR_MINGW_PREFIX}-g++-posix ${SKELMAR_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${SKELMAR_MINGW_PREFIX}-windres REQUIRED)

# Headers and libraries come from the mingw-w64 tree only; programs (the build's own tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${SKELMAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
