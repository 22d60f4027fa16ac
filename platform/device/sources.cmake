target_sources(device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
)
