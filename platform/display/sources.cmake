target_sources(device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl.cpp
)
pkg_check_modules(TIVVEL_SDL REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(device PUBLIC PkgConfig::TIVVEL_SDL)
