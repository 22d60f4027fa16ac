# The program's images are text pixel maps turned into .bmp/.ico files at
# build time by a small host tool (tools/pixmap).
add_executable(tivvel-pixmap ${CMAKE_SOURCE_DIR}/tools/pixmap/pixmap.cpp)
pkg_check_modules(PIXMAP_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(tivvel-pixmap PRIVATE PkgConfig::PIXMAP_PNG)

# tivvel_pixmap(OUTPUT out.bmp|out.ico|out.svg|out.png MAP map.txt [SIZE n])
# (SIZE: for a .png, its width and height)
function(tivvel_pixmap)
  cmake_parse_arguments(P "" "OUTPUT;MAP;SIZE" "" ${ARGN})
  get_filename_component(ext ${P_OUTPUT} LAST_EXT)
  string(SUBSTRING ${ext} 1 -1 kind)
  add_custom_command(OUTPUT ${P_OUTPUT}
    COMMAND tivvel-pixmap ${kind} ${P_MAP} ${P_OUTPUT} ${P_SIZE}
    DEPENDS tivvel-pixmap ${P_MAP} VERBATIM)
endfunction()
