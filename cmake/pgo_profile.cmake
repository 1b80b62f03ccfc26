# Runs "bench" in the console of the instrumented engine, then puts the
# profile files under the names the final objects look for.
# cmake -DPROGRAM=... -DEMULATOR=... -DPGO_DIR=... -DFROM=... -DTO=... -P pgo_profile.cmake
file(REMOVE_RECURSE "${PGO_DIR}/raw" "${PGO_DIR}/use" "${PGO_DIR}/run")
file(MAKE_DIRECTORY "${PGO_DIR}/run" "${PGO_DIR}/use")
file(WRITE "${PGO_DIR}/run/input.txt" "console\nbench\nquit\n")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}"
  WORKING_DIRECTORY "${PGO_DIR}/run"
  INPUT_FILE "${PGO_DIR}/run/input.txt"
  OUTPUT_FILE "${PGO_DIR}/run/bench.txt"
  RESULT_VARIABLE failed)
file(READ "${PGO_DIR}/run/bench.txt" bench)
if(failed OR NOT bench MATCHES "Total nodes: ([0-9]+)")
  message(FATAL_ERROR "the instrumented bench failed (${failed}); its output is in ${PGO_DIR}/run/bench.txt")
endif()
message(STATUS "instrumented bench: ${CMAKE_MATCH_1} nodes")
file(GLOB profiles "${PGO_DIR}/raw/*.gcda")
if(NOT profiles)
  message(FATAL_ERROR "the instrumented bench wrote no profile into ${PGO_DIR}/raw")
endif()
foreach(profile IN LISTS profiles)
  get_filename_component(name "${profile}" NAME)
  string(REPLACE "${FROM}" "${TO}" name "${name}")
  file(COPY_FILE "${profile}" "${PGO_DIR}/use/${name}")
endforeach()
file(TOUCH "${PGO_DIR}/profile.stamp")
