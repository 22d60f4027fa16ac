target_sources(device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/automation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver.cpp
)
