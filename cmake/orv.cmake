# Shared compile settings for every target of the project.
add_library(orv_flags INTERFACE)
target_compile_options(orv_flags INTERFACE
  -Wall -Wextra
  # keeps source names in log lines short and stable
  -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
target_include_directories(orv_flags INTERFACE ${PROJECT_SOURCE_DIR}/src)

if(ORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ORV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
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
# common environment plus ENV, and the "display" label for tests that need an X display (the test
# script runs those under xvfb-run, one at a time). SERIAL tests run alone: they play in real time
# and a machine busy with other tests would starve them.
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
endfunction()

# orv_add_test(name SOURCES... [DEPS ...] [DISPLAY] [SERIAL] [TIMEOUT s] [ENV ...]) : a GoogleTest executable
# registered with CTest. Tests include the shared helpers of tests/common by their bare names ("run_cmd.h").
function(orv_add_test name)
  cmake_parse_arguments(A "DISPLAY;SERIAL" "TIMEOUT" "SOURCES;DEPS;ENV" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE orv_flags ${A_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(flags)
  if(A_DISPLAY)
    list(APPEND flags DISPLAY)
  endif()
  if(A_SERIAL)
    list(APPEND flags SERIAL)
  endif()
  orv_test_properties(${name} ${flags} TIMEOUT "${A_TIMEOUT}" ENV ${A_ENV})
endfunction()

# orv_add_command_test(name [DISPLAY] [TIMEOUT s] [ENV ...] COMMAND ...) : a test that runs a command
# line, with the same properties as orv_add_test.
function(orv_add_command_test name)
  cmake_parse_arguments(A "DISPLAY" "TIMEOUT" "ENV;COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${A_COMMAND})
  set(flags)
  if(A_DISPLAY)
    set(flags DISPLAY)
  endif()
  orv_test_properties(${name} ${flags} TIMEOUT "${A_TIMEOUT}" ENV ${A_ENV})
endfunction()

# orv_add_fuzzer(name SOURCES... [DEPS ...]) : a libFuzzer target; its seed corpus lives in tests/fuzz/corpus/<name>.
function(orv_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE orv_flags ${A_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
