# libcurl (Schannel), libzip and libsodium for the Windows build, made static from Debian's
# source packages by tools/mingw-deps.sh once per build tree; zlib from libz-mingw-w64-dev.
# Defines the targets ostv::curl, ostv::zip and ostv::sodium, linked wholly into the executables.
set(OSTV_MINGW_DEPS ${CMAKE_BINARY_DIR}/mingw-deps CACHE PATH "Where the mingw-w64 libcurl, libzip and libsodium are built")
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/mingw-deps.sh ${OSTV_MINGW_DEPS} RESULT_VARIABLE deps_status)
if(NOT deps_status EQUAL 0)
  message(FATAL_ERROR "tools/mingw-deps.sh failed: libcurl, libzip and libsodium for Windows are missing")
endif()
set(prefix ${OSTV_MINGW_DEPS}/prefix)
# The static zlib, not its import library: the executable needs no zlib1.dll.
find_file(OSTV_MINGW_ZLIB libz.a PATHS /usr/${OSTV_MINGW_TRIPLE}/lib NO_DEFAULT_PATH REQUIRED)

add_library(ostv::zlib STATIC IMPORTED GLOBAL)
set_target_properties(ostv::zlib PROPERTIES IMPORTED_LOCATION ${OSTV_MINGW_ZLIB})

add_library(ostv::curl STATIC IMPORTED GLOBAL)
set_target_properties(ostv::curl PROPERTIES
  IMPORTED_LOCATION ${prefix}/lib/libcurl.a
  INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "ostv::zlib;ostv::delayed_ws2_32;winmm;advapi32;ostv::delayed_crypt32;ostv::delayed_bcrypt")

add_library(ostv::zip STATIC IMPORTED GLOBAL)
set_target_properties(ostv::zip PROPERTIES
  IMPORTED_LOCATION ${prefix}/lib/libzip.a
  INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
  INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC
  INTERFACE_LINK_LIBRARIES "ostv::zlib;advapi32")

add_library(ostv::sodium STATIC IMPORTED GLOBAL)
set_target_properties(ostv::sodium PROPERTIES
  IMPORTED_LOCATION ${prefix}/lib/libsodium.a
  INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
  INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
  INTERFACE_LINK_LIBRARIES advapi32)
