tivvel_module(shell
  DEPENDS kernel resources gdi user controls
  SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_opener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gesture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_bar_resource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_execute.cpp
  ${CMAKE_CURRENT_LIST_DIR}/taskbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_address.cpp
)
# The help viewer looks for the help pages in the source tree when it runs
# from a build tree.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/help.cpp TARGET_DIRECTORY shell PROPERTIES
  COMPILE_DEFINITIONS TIVVEL_SOURCE_DOCS="${CMAKE_SOURCE_DIR}/docs")
