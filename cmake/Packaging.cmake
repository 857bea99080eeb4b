# Installed like a desktop program: the real executable with its language packs and the Wine
# window lister in lib/ostrevan (it finds them beside itself), bin/ostrevan a link to it, and
# the menu entry, icon and AppStream metadata where desktops look for them. `cpack -G DEB`
# makes the Debian package of the same tree.
set(OSTV_APP_ID org.example.Ostrevan)
set(OSTV_PKGDIR lib/ostrevan)
set(dist ${PROJECT_SOURCE_DIR}/dist/linux)

install(TARGETS ostrevan RUNTIME DESTINATION ${OSTV_PKGDIR})
install(FILES $<TARGET_FILE:ostv_langpack_${OSTV_LANGUAGE}> DESTINATION ${OSTV_PKGDIR})
foreach(lang ${OSTV_LANGUAGES})
  install(FILES $<TARGET_FILE:ostv_langpack_${lang}> DESTINATION ${OSTV_PKGDIR}/lang/${lang})
endforeach()
get_target_property(lister ostv_wine_windows OUTPUT_FILE)
install(FILES ${lister} DESTINATION ${OSTV_PKGDIR})

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/dist)
file(CREATE_LINK ../${OSTV_PKGDIR}/ostrevan ${CMAKE_BINARY_DIR}/dist/ostrevan SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/dist/ostrevan DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(${dist}/${OSTV_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/dist/${OSTV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${dist}/${OSTV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/${OSTV_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/dist/${OSTV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrevan)
set(CPACK_PACKAGE_VENDOR "The Ostrevan developers")
set(CPACK_PACKAGE_CONTACT "The Ostrevan developers <ostrevan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Prepares and starts the Ultima Online client for one shard at a time")
set(CPACK_PACKAGE_HOMEPAGE_URL ${OSTV_WEB_ADDRESS})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game client is a Windows program: Wine starts it; xdg-open opens the web site.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wine, xdg-utils")
include(CPack)
