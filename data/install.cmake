# What `cmake --install` (and `make install`) puts where: the programs, the
# help page where the program looks for it (../share/tivvel beside the
# binary), and what a Linux desktop expects of an application: a .desktop
# file, icons, AppStream metainfo, man pages and shell completions.
include(GNUInstallDirs)

set(TIVVEL_APP_ID org.example.tivvel)   # the home page's address, reversed
set(TIVVEL_DATA ${CMAKE_BINARY_DIR}/desktop-data)
file(MAKE_DIRECTORY ${TIVVEL_DATA})

# Icons from the program's own icon map: the hicolor sizes in whole pixels
# each, and the scalable one as squares.
set(icon_map ${CMAKE_SOURCE_DIR}/shell/images/icon.txt)
set(TIVVEL_ICON_SIZES 16 32 48 64 128 256)
set(icon_files)
foreach(size ${TIVVEL_ICON_SIZES})
  set(png ${TIVVEL_DATA}/icon-${size}.png)
  tivvel_pixmap(OUTPUT ${png} MAP ${icon_map} SIZE ${size})
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${TIVVEL_APP_ID}.png)
endforeach()
tivvel_pixmap(OUTPUT ${TIVVEL_DATA}/icon.svg MAP ${icon_map})
add_custom_target(tivvel_desktop_icons ALL DEPENDS ${icon_files} ${TIVVEL_DATA}/icon.svg)
install(FILES ${TIVVEL_DATA}/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TIVVEL_APP_ID}.svg)

# The version and release date come from project() only.
configure_file(${CMAKE_CURRENT_LIST_DIR}/${TIVVEL_APP_ID}.metainfo.xml.in ${TIVVEL_DATA}/${TIVVEL_APP_ID}.metainfo.xml @ONLY)
foreach(page tivvel tivvel-pim tivvel-spy)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/man/${page}.1.in ${TIVVEL_DATA}/${page}.1 @ONLY)
  install(FILES ${TIVVEL_DATA}/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(TARGETS tivvel tivvel-pim tivvel-spy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/tivvel.html DESTINATION ${CMAKE_INSTALL_DATADIR}/tivvel)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screenshots DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.png")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${TIVVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TIVVEL_DATA}/${TIVVEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completions/tivvel-pim.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tivvel-pim)
# zsh's own default; Debian's zsh reads share/zsh/vendor-completions instead.
set(TIVVEL_ZSH_COMPLETIONS ${CMAKE_INSTALL_DATADIR}/zsh/site-functions CACHE STRING
    "Where the zsh completion goes, under the prefix")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completions/_tivvel-pim DESTINATION ${TIVVEL_ZSH_COMPLETIONS})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completions/tivvel-pim.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
