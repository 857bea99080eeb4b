# Windows programs made inside the Linux build with Debian's mingw-w64 (posix thread model),
# linked statically so that Wine needs nothing beside them.
find_program(OSTV_MINGW_CXX x86_64-w64-mingw32-g++-posix REQUIRED)

# ostv_mingw_program(<target> <file name> SOURCES <sources...> [LIBS <link options...>]
#                    [HEADERS <headers...>] [DESTINATION <dir>])  - the program lands in DESTINATION (default bin/).
function(ostv_mingw_program target fileName)
  cmake_parse_arguments(P "" "DESTINATION" "SOURCES;HEADERS;LIBS" ${ARGN})
  if(NOT P_DESTINATION)
    set(P_DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endif()
  set(output ${P_DESTINATION}/${fileName})
  set(sources)
  set(headers)
  foreach(s ${P_SOURCES})
    get_filename_component(abs ${s} ABSOLUTE)
    list(APPEND sources ${abs})
  endforeach()
  foreach(h ${P_HEADERS})
    get_filename_component(abs ${h} ABSOLUTE)
    list(APPEND headers ${abs})
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${P_DESTINATION}
    COMMAND ${OSTV_MINGW_CXX} -std=c++20 -O2 -Wall -Wextra -I${PROJECT_SOURCE_DIR}/src
            ${sources} -o ${output} -static -s ${P_LIBS}
    DEPENDS ${sources} ${headers}
    COMMENT "Building the Windows program ${fileName}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
  set_target_properties(${target} PROPERTIES OUTPUT_FILE ${output})
endfunction()
