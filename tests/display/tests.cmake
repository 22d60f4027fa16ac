tivvel_add_test(display_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/screen_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compose_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls_look_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_test.cpp
)

# The SDL display under Xvfb; it skips itself when Xvfb is not installed.
pkg_check_modules(TIVVEL_X11 REQUIRED IMPORTED_TARGET x11)
tivvel_add_test(sdl_display_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/screen_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp
  LIBS PkgConfig::TIVVEL_X11 ${CMAKE_DL_LIBS}
)
