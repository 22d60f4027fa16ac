target_sources(device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/automation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/automation_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_compositor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backends/headless.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backends/sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/foreground.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/remote_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_claims.cpp
)
pkg_check_modules(TIVVEL_SDL REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(device PUBLIC PkgConfig::TIVVEL_SDL)
