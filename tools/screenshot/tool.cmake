add_executable(tivvel-screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
target_include_directories(tivvel-screenshots PRIVATE ${CMAKE_SOURCE_DIR}/platform)
target_link_libraries(tivvel-screenshots PRIVATE device)
tivvel_link_program(tivvel-screenshots)
