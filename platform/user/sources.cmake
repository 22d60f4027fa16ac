target_sources(device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/accelerators.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accelerator_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtin_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compositor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/defwindowproc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/focus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_routing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modal_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nonclient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
)

# The dialog manager, message boxes and popup menus.
target_sources(device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dialog_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_scroll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popup_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popup_menu_paint.cpp
)

# Windows of the other processes of one device.
target_sources(device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/remote/foreground.cpp
  ${CMAKE_CURRENT_LIST_DIR}/remote/remote_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/remote/shared_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/remote/window_claims.cpp
)
