pkg_check_modules(TIVVEL_SDL REQUIRED IMPORTED_TARGET sdl2)
tivvel_module(display
  DEPENDS kernel gdi user
  SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl.cpp
)
target_link_libraries(display PRIVATE PkgConfig::TIVVEL_SDL)
