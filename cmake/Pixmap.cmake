# The program's images are text pixel maps turned into .bmp/.ico files at
# build time by a small host tool (tools/pixmap).
add_executable(tivvel-pixmap ${CMAKE_SOURCE_DIR}/tools/pixmap/pixmap.cpp)

# tivvel_pixmap(OUTPUT out.bmp|out.ico MAP map.txt)
function(tivvel_pixmap)
  cmake_parse_arguments(P "" "OUTPUT;MAP" "" ${ARGN})
  get_filename_component(ext ${P_OUTPUT} EXT)
  string(SUBSTRING ${ext} 1 -1 kind)
  add_custom_command(OUTPUT ${P_OUTPUT}
    COMMAND tivvel-pixmap ${kind} ${P_MAP} ${P_OUTPUT}
    DEPENDS tivvel-pixmap ${P_MAP} VERBATIM)
endfunction()
