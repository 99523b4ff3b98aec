# Shared compile settings for every target of the project.
add_library(orv_flags INTERFACE)
target_compile_options(orv_flags INTERFACE
  -Wall -Wextra
  # keeps source names in log lines short and stable
  -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
target_include_directories(orv_flags INTERFACE ${PROJECT_SOURCE_DIR}/src)

# Sanitized trees: line tables are all the sanitizers' reports need, and lld links the many test programs
# much faster.
if(ORV_SANITIZE OR ORV_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=address,undefined -fuse-ld=lld)
endif()

# Every sanitized program gets the tree's sanitizer defaults: linked into each target made from here on.
if(ORV_SANITIZE OR ORV_FUZZ)
  add_library(orv_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/tests/common/sanitizer_defaults.cpp)
  link_libraries(orv_sanitizer_defaults)
endif()

# orv_add_library(name SOURCES... [DEPS ...]) : a subsystem library linked with the common flags.
function(orv_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC orv_flags ${A_DEPS})
endfunction()

# Every test runs with the environment ./test.sh gives, so a plain ctest run behaves alike: the system
# libraries' leaks suppressed, and no message box waiting for a click.
set(ORV_TEST_ENV
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "ORVELLE_MSGBOX=stderr")

# orv_test_properties(name [DISPLAY] [SERIAL] [TIMEOUT s] [ENV ...]) : timeout (default 300 s), the
# common environment plus ENV, and the "display" label for tests that need an X display. SERIAL tests run
# alone: they play in real time or wait on the clock, and a machine busy with other tests would starve them.
function(orv_test_properties name)
  cmake_parse_arguments(A "DISPLAY;SERIAL" "TIMEOUT" "ENV" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${ORV_TEST_ENV};${A_ENV}")
  if(A_DISPLAY)
    set_tests_properties(${name} PROPERTIES LABELS display)
  endif()
  if(A_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(DEFINED ORV_TEST_COST_${name})
    set_tests_properties(${name} PROPERTIES COST ${ORV_TEST_COST_${name}})
  endif()
endfunction()

# orv_add_test(name SOURCES... [DEPS ...] [DISPLAY] [SERIAL] [TIMEOUT s] [ENV ...]) : a GoogleTest executable
# registered with CTest. Tests include the shared helpers of tests/common by their bare names ("run_cmd.h").
# The tests' own code builds without optimisation and from one precompiled GoogleTest header: most of a
# test tree's build time went into optimising assertion macros, while the code under test keeps its flags.
set(ORV_TEST_CODE_OPTIONS -O0)
function(orv_test_pch)
  if(TARGET orv_test_pch)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_library(orv_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/common/test_pch.cpp)
  target_link_libraries(orv_test_pch PRIVATE orv_flags GTest::gtest)
  target_compile_options(orv_test_pch PRIVATE ${ORV_TEST_CODE_OPTIONS})
  target_precompile_headers(orv_test_pch PRIVATE <gtest/gtest.h> <cstring> <filesystem> <string> <vector>)
endfunction()

function(orv_add_test name)
  cmake_parse_arguments(A "DISPLAY;SERIAL" "TIMEOUT" "SOURCES;DEPS;ENV" ${ARGN})
  find_package(GTest REQUIRED)
  orv_test_pch()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE orv_flags ${A_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_options(${name} PRIVATE ${ORV_TEST_CODE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM orv_test_pch)
  orv_register_test(${name} ${A_DISPLAY} ${A_SERIAL} "${A_TIMEOUT}" "${A_ENV}" $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# orv_add_command_test(name [DISPLAY] [SERIAL] [TIMEOUT s] [ENV ...] COMMAND ...) : a test that runs a
# command line, with the same properties as orv_add_test. Programs of the tree are named by $<TARGET_FILE:...>.
function(orv_add_command_test name)
  cmake_parse_arguments(A "DISPLAY;SERIAL" "TIMEOUT" "ENV;COMMAND" ${ARGN})
  orv_register_test(${name} ${A_DISPLAY} ${A_SERIAL} "${A_TIMEOUT}" "${A_ENV}" ${A_COMMAND})
endfunction()

# orv_register_test(name display serial timeout env COMMAND...) : adds the test, a window test under an X
# server of its own (so that every test can run side by side), with the properties of orv_test_properties.
function(orv_register_test name display serial timeout env)
  set(flags)
  set(x)
  if(display)
    list(APPEND flags DISPLAY)
    set(x ${PROJECT_SOURCE_DIR}/tests/common/private_x.sh)
  endif()
  if(serial)
    list(APPEND flags SERIAL)
  endif()
  add_test(NAME ${name} COMMAND ${x} ${ARGN})
  orv_test_properties(${name} ${flags} TIMEOUT "${timeout}" ENV ${env})
endfunction()

# orv_add_fuzzer(name SOURCES... [DEPS ...]) : a libFuzzer target; its seed corpus lives in tests/fuzz/corpus/<name>.
# Call it once every library is made: it gives them the fuzzer's coverage hooks.
function(orv_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE orv_flags ${A_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  orv_fuzz_coverage(${name})
endfunction()

# orv_fuzz_coverage(target) : the fuzzer's coverage hooks in the target and in every library of the tree it is
# made from. The tests share those objects; the rest of the tree (tools, tests, the music's synthesis) stays
# without the hooks, which would only slow it down.
function(orv_fuzz_coverage target)
  get_target_property(done ${target} ORV_FUZZ_COVERAGE)
  get_target_property(type ${target} TYPE)
  if(done OR type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  set_target_properties(${target} PROPERTIES ORV_FUZZ_COVERAGE ON)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(sources ${target} SOURCES)
  string(REGEX MATCHALL "\\$<TARGET_OBJECTS:[A-Za-z0-9_]+>" objects "${sources}")
  string(REGEX REPLACE "\\$<TARGET_OBJECTS:([A-Za-z0-9_]+)>" "\\1" objects "${objects}")
  foreach(lib IN LISTS libs objects)
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      if(NOT imported)
        orv_fuzz_coverage(${lib})
      endif()
    endif()
  endforeach()
endfunction()
