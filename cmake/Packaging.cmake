# Installed like a desktop program: the real executable with its language packs and the Wine
# window lister in lib/ostrevan (it finds them beside itself), bin/ostrevan a link to it, and
# the menu entry, icon and AppStream metadata where desktops look for them. `cpack -G DEB`
# makes the Debian package of the same tree.
# The desktop and AppStream id lies under the domain the project publishes from: its web
# address's host, reversed (https://ostrevan.example.org/ gives org.example.ostrevan), so
# that setting OSTV_WEB_ADDRESS to the project's real site gives the id that goes with it.
string(REGEX REPLACE "^[A-Za-z]+://([^/:]+).*$" "\\1" host "${OSTV_WEB_ADDRESS}")
string(TOLOWER "${host}" host)
string(REPLACE "-" "_" host "${host}")
string(REPLACE "." ";" parts "${host}")
list(REVERSE parts)
list(JOIN parts "." OSTV_APP_ID)
if(NOT OSTV_APP_ID MATCHES "^[a-z][a-z0-9_]*(\\.[a-z_][a-z0-9_]*)+$")
  message(FATAL_ERROR "OSTV_WEB_ADDRESS ${OSTV_WEB_ADDRESS} gives no reverse-DNS id (${OSTV_APP_ID})")
endif()
set(OSTV_PKGDIR lib/ostrevan)
set(dist ${PROJECT_SOURCE_DIR}/dist/linux)

install(TARGETS ostrevan RUNTIME DESTINATION ${OSTV_PKGDIR})
# As targets, so that an installation with --strip (and the package) strips them too.
install(TARGETS ostv_langpack_${OSTV_LANGUAGE} LIBRARY DESTINATION ${OSTV_PKGDIR})
foreach(lang ${OSTV_LANGUAGES})
  install(TARGETS ostv_langpack_${lang} LIBRARY DESTINATION ${OSTV_PKGDIR}/lang/${lang})
endforeach()
get_target_property(lister ostv_wine_windows OUTPUT_FILE)
install(FILES ${lister} DESTINATION ${OSTV_PKGDIR})

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/dist)
file(CREATE_LINK ../${OSTV_PKGDIR}/ostrevan ${CMAKE_BINARY_DIR}/dist/ostrevan SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/dist/ostrevan DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(${dist}/ostrevan.metainfo.xml.in ${CMAKE_BINARY_DIR}/dist/${OSTV_APP_ID}.metainfo.xml @ONLY)
configure_file(${dist}/ostrevan.desktop.in ${CMAKE_BINARY_DIR}/dist/${OSTV_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${OSTV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/ostrevan.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${OSTV_APP_ID}.svg)
install(FILES ${CMAKE_BINARY_DIR}/dist/${OSTV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# What Debian asks of every package: the copyright and the changelog (compressed, without a
# time stamp, so that the same sources give the same package).
configure_file(${dist}/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/dist/changelog COMMAND_ERROR_IS_FATAL ANY)
set(OSTV_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/ostrevan)
install(FILES ${dist}/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz DESTINATION ${OSTV_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrevan)
set(CPACK_PACKAGE_VENDOR "The Ostrevan developers")
set(CPACK_PACKAGE_CONTACT "The Ostrevan developers <ostrevan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Prepares and starts the Ultima Online client for one shard at a time")
set(CPACK_PACKAGE_DESCRIPTION [=[
Ostrevan keeps one profile per account and game server (shard). Pressing a
profile's button brings the shard's patch set up to date, patches the game
client's data files for that shard or restores the original files, writes the
server address and the account into the client's login.cfg and uo.cfg, and
starts the client, under Wine on Linux.
.
The same program runs a launch from the command line, and ostv-mkpatch makes,
checks and publishes patch sets for shard operators.]=])
set(CPACK_PACKAGE_HOMEPAGE_URL ${OSTV_WEB_ADDRESS})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A launcher, not a game: Debian's games section is for packages with programs in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game client is a Windows program: Wine starts it; xdg-open opens the web site.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wine, xdg-utils")
include(CPack)
