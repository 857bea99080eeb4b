# Cross-compiling the core for 64-bit Windows with Debian's mingw-w64 (posix thread model).
# Everything links statically, so the programs need no runtime DLLs beside them under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSTV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OSTV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSTV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OSTV_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OSTV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread inside each executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# ctest runs the test programs through Wine; Debian keeps wine64 beside Wine's libraries.
find_program(OSTV_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(OSTV_WINE64 NAMES wine64 wine)
if(OSTV_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTV_WINE64})
endif()
