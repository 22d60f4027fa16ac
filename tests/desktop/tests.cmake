# The desktop side: what `make install` puts down and what reads it there
# (desktop-file-validate, appstreamcli, man, the shells), each a script.
set(desktop_tests ${CMAKE_CURRENT_LIST_DIR})
set(bin ${CMAKE_BINARY_DIR}/bin)
set(data ${CMAKE_BINARY_DIR}/desktop-data)
add_test(NAME Desktop.VersionAndHelpStartNothing
         COMMAND bash ${desktop_tests}/version_test.sh ${bin} ${PROJECT_VERSION} ${TIVVEL_RELEASE_DATE}
                 ${CMAKE_SOURCE_DIR}/dialogs/dialogs.rc)
add_test(NAME Desktop.InstallListsExactlyItsFilesAndUninstallRemovesThem
         COMMAND bash ${desktop_tests}/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
add_test(NAME Desktop.EntryAndMetainfoValidate
         COMMAND bash ${desktop_tests}/validate_test.sh ${CMAKE_SOURCE_DIR}/data/org.example.tivvel.desktop
                 ${data}/org.example.tivvel.metainfo.xml)
add_test(NAME Desktop.ManPagesRenderAndCoverTheHelp COMMAND bash ${desktop_tests}/man_test.sh ${bin} ${data})
add_test(NAME Desktop.HelpPageLinksResolve
         COMMAND /usr/bin/python3 ${desktop_tests}/help_page_test.py ${CMAKE_SOURCE_DIR}/docs/tivvel.html)
add_test(NAME Desktop.IconsAreTheIconMapInWholePixels
         COMMAND /usr/bin/python3 ${desktop_tests}/icons_test.py ${CMAKE_SOURCE_DIR}/shell/images/icon.txt ${data})
foreach(shell bash zsh fish)
  add_test(NAME Desktop.Completion.${shell}
           COMMAND bash ${desktop_tests}/completion_test.sh ${shell} ${bin}/tivvel-pim ${CMAKE_SOURCE_DIR}/data/completions)
endforeach()
