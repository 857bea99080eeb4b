# Import libraries whose DLL is loaded when one of its functions is first called, not at the
# program's start: under Wine every DLL loaded at start lengthens the start-up, and the window
# needs these only for an update (curl's sockets, certificates and random numbers) or for the
# folder picker and the web site (the shell and COM). They are Windows' own DLLs, so they are
# always there; mingw-w64's runtime brings the loader (__delayLoadHelper2).
#
# ostv_delayed_import(<dll>) defines ostv::delayed_<dll>, made once per build tree by dlltool
# from the functions that mingw-w64's import library of the DLL exports. Data exports cannot
# be loaded late; they, and the library's own objects, still come from the import library.
find_program(OSTV_MINGW_NM ${OSTV_MINGW_TRIPLE}-nm REQUIRED)
find_program(OSTV_MINGW_DLLTOOL ${OSTV_MINGW_TRIPLE}-dlltool REQUIRED)

function(ostv_delayed_import dll)
  find_file(import lib${dll}.a PATHS /usr/${OSTV_MINGW_TRIPLE}/lib NO_DEFAULT_PATH REQUIRED NO_CACHE)
  set(dir ${CMAKE_BINARY_DIR}/delayed-imports)
  set(lib ${dir}/lib${dll}_delayed.a)
  if(NOT EXISTS ${lib} OR ${import} IS_NEWER_THAN ${lib})
    execute_process(COMMAND ${OSTV_MINGW_NM} ${import} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # A function has its thunk (T name) beside its import slot (I __imp_name); data has the slot only.
    string(REGEX MATCHALL "[\n ]T [^\n]+" thunks "\n${symbols}")
    string(REGEX REPLACE "[\n ]T " "" thunks "${thunks}")
    string(REGEX MATCHALL "[\n ]I __imp_[^\n]+" slots "\n${symbols}")
    string(REGEX REPLACE "[\n ]I __imp_" "" slots "${slots}")
    set(def "LIBRARY ${dll}.dll\nEXPORTS\n")
    set(count 0)
    foreach(name IN LISTS slots)
      if(name IN_LIST thunks)
        string(APPEND def "${name}\n")
        math(EXPR count "${count} + 1")
      endif()
    endforeach()
    if(count EQUAL 0)
      message(FATAL_ERROR "No functions found in ${import}")
    endif()
    file(WRITE ${dir}/${dll}.def "${def}")
    execute_process(COMMAND ${OSTV_MINGW_DLLTOOL} --input-def ${dir}/${dll}.def --output-delaylib ${lib}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  add_library(ostv::delayed_${dll} STATIC IMPORTED GLOBAL)
  set_target_properties(ostv::delayed_${dll} PROPERTIES IMPORTED_LOCATION ${lib} INTERFACE_LINK_LIBRARIES ${dll})
endfunction()

foreach(dll ws2_32 crypt32 bcrypt shell32 ole32)
  ostv_delayed_import(${dll})
endforeach()
