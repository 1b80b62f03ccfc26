# Profile-guided build (VELMORA_PGO): an instrumented copy of the engine,
# velmora_instrumented, runs the console "bench" (through the build's
# emulator in a cross build: wine for Windows), and the engine of this
# build is then compiled with the profile it wrote.
#
# The instrumented objects are named after their own target, so each
# profile file is renamed to the object of velmora_core it stands for.
set(VELMORA_PGO_DIR "${CMAKE_BINARY_DIR}/pgo")

add_library(velmora_core_instrumented STATIC ${VELMORA_CORE_SOURCES}
  "${CMAKE_BINARY_DIR}/data/network_image.S" "${CMAKE_BINARY_DIR}/data/material_stats.S")
target_include_directories(velmora_core_instrumented PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(velmora_core_instrumented PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
get_target_property(core_definitions velmora_core INTERFACE_COMPILE_DEFINITIONS)
target_compile_definitions(velmora_core_instrumented PUBLIC ${core_definitions})
target_compile_options(velmora_core_instrumented PRIVATE "-fprofile-generate=${VELMORA_PGO_DIR}/raw"
  -fprofile-update=single)

add_executable(velmora_instrumented front/main.cpp front/processor_check.cpp)
target_link_libraries(velmora_instrumented PRIVATE velmora_core_instrumented)
target_link_options(velmora_instrumented PRIVATE "-fprofile-generate=${VELMORA_PGO_DIR}/raw")

add_custom_command(OUTPUT "${VELMORA_PGO_DIR}/profile.stamp"
  COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:velmora_instrumented>"
    "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" "-DPGO_DIR=${VELMORA_PGO_DIR}"
    "-DFROM=#CMakeFiles#velmora_core_instrumented.dir#" "-DTO=#CMakeFiles#velmora_core.dir#"
    -P "${CMAKE_SOURCE_DIR}/cmake/pgo_profile.cmake"
  DEPENDS velmora_instrumented "${CMAKE_SOURCE_DIR}/cmake/pgo_profile.cmake"
  COMMENT "Running bench in the instrumented engine for the profile"
  USES_TERMINAL)
add_custom_target(velmora_profile DEPENDS "${VELMORA_PGO_DIR}/profile.stamp")

# Every object of the engine waits for the profile. Functions the
# instrumented build inlined early have no profile of their own (nor need
# one), hence no warning for them.
add_dependencies(velmora_core velmora_profile)
target_compile_options(velmora_core PRIVATE "-fprofile-use=${VELMORA_PGO_DIR}/use" -fprofile-correction
  -Wno-missing-profile)
