target_sources(tivvel_program PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_up.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_bar_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_list_proc.cpp
)

# The program: main() of the device, the program's code and its resources.
set(TIVVEL_IMAGES ${CMAKE_BINARY_DIR}/program-images)
file(MAKE_DIRECTORY ${TIVVEL_IMAGES})
tivvel_pixmap(OUTPUT ${TIVVEL_IMAGES}/buttons.bmp MAP ${CMAKE_CURRENT_LIST_DIR}/images/buttons.txt)
tivvel_pixmap(OUTPUT ${TIVVEL_IMAGES}/tivvel.ico MAP ${CMAKE_CURRENT_LIST_DIR}/images/icon.txt)
# Targets in other folders (tests, benchmarks) link the resources too: they wait
# for this target, since a build rule is known only in the folder that made it.
add_custom_target(tivvel_program_images DEPENDS ${TIVVEL_IMAGES}/buttons.bmp ${TIVVEL_IMAGES}/tivvel.ico)

# tivvel_link_program(target): links the program and its resources into target.
function(tivvel_link_program target)
  target_link_libraries(${target} PRIVATE tivvel_program)
  add_dependencies(${target} tivvel_program_images)
  tivvel_add_resources(${target} ${CMAKE_SOURCE_DIR}/shell/shell.rc ${CMAKE_SOURCE_DIR}/dialogs/dialogs.rc
    INCLUDE ${TIVVEL_IMAGES}
    DEPENDS ${TIVVEL_IMAGES}/buttons.bmp ${TIVVEL_IMAGES}/tivvel.ico ${CMAKE_SOURCE_DIR}/core/ids.h)
endfunction()

add_executable(tivvel)
target_link_libraries(tivvel PRIVATE device_main)
tivvel_link_program(tivvel)
