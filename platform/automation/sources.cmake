tivvel_module(automation
  DEPENDS kernel ipc gdi user shell display
  SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/automation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver.cpp
)
