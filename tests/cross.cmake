# Tests of a cross build (Windows under wine, aarch64 under qemu-user): the
# ones that check the build's own code in its own processor and system,
# run through the build's emulator. GoogleTest is built from Debian's
# sources (package googletest) with the cross compiler.
#   test_signature: the search signature (fixed-depth node counts of the
#     bench positions) and the forward pass, every form against the plain one.
#   windows_exports: the export table of velmora.exe (Windows).
# The end-to-end tests run from a native build's test_e2e with
# VELMORA_PROGRAM set to this build's velmora-run (see docs/testing.md).
if(NOT TARGET GTest::gtest_main)
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    if(VELMORA_TESTS STREQUAL "AUTO")
      message(WARNING "GoogleTest sources (/usr/src/googletest, package googletest) missing: no tests in this build")
      return()
    endif()
    message(FATAL_ERROR "GoogleTest sources (/usr/src/googletest, package googletest) missing")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()
include(GoogleTest)

add_library(velmora_test_support STATIC support/engine_setup.cpp support/engine_tables.cpp)
target_compile_definitions(velmora_test_support PRIVATE VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(velmora_test_support PUBLIC velmora_core GTest::gtest)
target_include_directories(velmora_test_support PUBLIC "${CMAKE_SOURCE_DIR}")

add_executable(test_signature search/search_signature_test.cpp nn/forward_test.cpp)
target_link_libraries(test_signature PRIVATE velmora_test_support GTest::gtest_main)
gtest_discover_tests(test_signature
  WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
  PROPERTIES LABELS cross
  DISCOVERY_TIMEOUT 120)

if(WIN32)
  # The C host program of the network interface, for the host test of a
  # native build (VELMORA_WINDOWS_NN_HOST).
  add_executable(nn_api_host nn/api_host.c)
  target_include_directories(nn_api_host PRIVATE "${CMAKE_SOURCE_DIR}")
  # Based below the program's preferred address, so that the program loads
  # there: wine does not relocate a program it loads as a library.
  target_link_options(nn_api_host PRIVATE -Wl,--image-base=0x10000000)
  # A library with the load entry only, for the bitbase tests of a native
  # build (VELMORA_EGBB_INCOMPLETE).
  add_library(incomplete_egbb MODULE support/incomplete_egbb.c)
  set_target_properties(incomplete_egbb PROPERTIES PREFIX "")
  find_program(VELMORA_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump)
  add_test(NAME windows_exports COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${VELMORA_OBJDUMP}
    -DPROGRAM=$<TARGET_FILE:velmora> -P "${CMAKE_CURRENT_SOURCE_DIR}/cross/check_exports.cmake")
  set_tests_properties(windows_exports PROPERTIES LABELS cross)
endif()
