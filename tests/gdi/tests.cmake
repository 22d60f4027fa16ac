tivvel_add_test(gdi_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/canvas_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/objects_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_test.cpp)

tivvel_add_test(gdi_resource_images_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resource_images_test.cpp
  RESOURCES ${CMAKE_CURRENT_LIST_DIR}/images.rc)
