add_library(ipc STATIC
  ${CMAKE_CURRENT_LIST_DIR}/client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeouts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../kernel/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../kernel/utf.cpp)
target_include_directories(ipc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
