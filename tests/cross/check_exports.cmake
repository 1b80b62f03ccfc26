# Reads the export table of a Windows program with objdump -p and fails
# unless it lists exactly the nine network functions by name, with
# ordinals 1 to 9 in alphabetical order.
# cmake -DOBJDUMP=... -DPROGRAM=velmora.exe -P check_exports.cmake
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump -p ${PROGRAM} failed")
endif()
if(NOT table MATCHES "Ordinal Base[ \t]+([0-9]+)")
  message(FATAL_ERROR "${PROGRAM} has no export table")
endif()
set(base ${CMAKE_MATCH_1})
# The names follow "[Ordinal/Name Pointer] Table" as "[ index] name", the
# ordinal being index + base.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]*\\[ *[0-9]+\\] [A-Za-z0-9_]+\n)*)" names_block "${table}")
set(names_block "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z0-9_]+" entries "${names_block}")
set(found "")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "\\[ *([0-9]+)\\] ([A-Za-z0-9_]+)" _ "${entry}")
  math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
  list(APPEND found "${ordinal}:${CMAKE_MATCH_2}")
endforeach()
set(expected 1:nn_add_piece 2:nn_convert 3:nn_del_piece 4:nn_evaluate 5:nn_init_accumulator 6:nn_load
  7:nn_load_from_memory 8:nn_mov_piece 9:nn_update_all_pieces)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exports of ${PROGRAM}:\n  ${found}\nexpected:\n  ${expected}")
endif()
message(STATUS "${PROGRAM} exports the nine names with ordinals 1 to 9")
