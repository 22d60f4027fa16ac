# tivvel_add_resources(target script.rc... [DEPENDS file...] [INCLUDE dir...])
#
# Compiles each resource script with llvm-rc (UTF-8 text; the scripts include resdefs.h
# and headers beside them), joins the .res files into one and links it into
# the target, where the device's resource loaders find it.
find_program(LLVM_RC NAMES llvm-rc llvm-rc-14 llvm-rc-15 llvm-rc-16 REQUIRED)
set(TIVVEL_API_INCLUDE ${CMAKE_SOURCE_DIR}/platform/include)

function(tivvel_add_resources target)
  cmake_parse_arguments(R "" "" "DEPENDS;INCLUDE" ${ARGN})
  set(include_flags)
  foreach(dir ${R_INCLUDE})
    list(APPEND include_flags -I ${dir})
  endforeach()
  set(res_files)
  foreach(rc ${R_UNPARSED_ARGUMENTS})
    get_filename_component(abs ${rc} ABSOLUTE)
    get_filename_component(name ${rc} NAME_WE)
    get_filename_component(dir ${abs} DIRECTORY)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}.res)
    file(GLOB inputs ${dir}/*.h ${dir}/*.ico ${dir}/*.bmp)
    # "--" because llvm-rc also takes options spelt with "/": a script under
    # /check/... would otherwise read as its /C option.
    add_custom_command(OUTPUT ${out}
      COMMAND ${LLVM_RC} -C 65001 -I ${TIVVEL_API_INCLUDE} -I ${dir} ${include_flags} -fo ${out} -- ${abs}
      DEPENDS ${abs} ${inputs} ${TIVVEL_API_INCLUDE}/resdefs.h ${R_DEPENDS}
      WORKING_DIRECTORY ${dir}
      COMMENT "Compiling resources ${rc}" VERBATIM)
    list(APPEND res_files ${out})
  endforeach()
  set(all ${CMAKE_CURRENT_BINARY_DIR}/${target}.res)
  add_custom_command(OUTPUT ${all}
    COMMAND cat ${res_files} > ${all}
    DEPENDS ${res_files} VERBATIM)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.S)
  file(WRITE ${asm}
    "  .section .rodata.tivvel_resources,\"a\"\n"
    "  .balign 16\n"
    "  .globl tivvel_resource_data\n"
    "tivvel_resource_data:\n"
    "  .incbin \"${all}\"\n"
    "  .globl tivvel_resource_end\n"
    "tivvel_resource_end:\n"
    "  .section .note.GNU-stack,\"\",@progbits\n")
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${all})
  target_sources(${target} PRIVATE ${asm})
endfunction()
