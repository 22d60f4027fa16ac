# The three-way merge of sync (uses kernel and pim only).
if(NOT TARGET sync)
  add_library(sync STATIC)
endif()
target_sources(sync PRIVATE ${CMAKE_CURRENT_LIST_DIR}/merge.cpp)
target_include_directories(sync PUBLIC ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR}/../include)
# Until the platform is one library per module, kernel and pim come with device.
target_link_libraries(sync PUBLIC device)
