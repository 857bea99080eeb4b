# ostrevan-<version>-windows-x64.zip: ostrevan.exe, the English language pack beside it, the
# German one under lang/de and a short README for players. Built with the executable.
target_link_options(ostrevan PRIVATE $<$<CONFIG:Release>:-s>)

set(stage ${CMAKE_BINARY_DIR}/package/ostrevan)
set(zip ${CMAKE_BINARY_DIR}/ostrevan-${PROJECT_VERSION}-windows-x64.zip)
configure_file(${PROJECT_SOURCE_DIR}/tools/windows/README.txt ${CMAKE_BINARY_DIR}/package/README.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/lang/de
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ostrevan> ${stage}/ostrevan.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ostv_langpack_en> ${stage}/ostv.dll
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ostv_langpack_de> ${stage}/lang/de/ostv.dll
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/package/README.txt ${stage}/README.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip
          ostrevan.exe ostv.dll lang/de/ostv.dll README.txt
  DEPENDS ostrevan ostv_langpack_en ostv_langpack_de ${CMAKE_BINARY_DIR}/package/README.txt
  COMMENT "Packing ostrevan-${PROJECT_VERSION}-windows-x64.zip")
add_custom_target(windows_zip ALL DEPENDS ${zip})
