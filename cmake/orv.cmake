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

# orv_add_library(name SOURCES... [DEPS ...]) : a subsystem library linked with the common flags.
function(orv_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC orv_flags ${A_DEPS})
endfunction()

# orv_add_test(name SOURCES... [DEPS ...] [DISPLAY]) : a GoogleTest executable registered with CTest.
# DISPLAY marks tests that need an X display (the test script runs ctest under xvfb-run).
function(orv_add_test name)
  cmake_parse_arguments(A "DISPLAY" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE orv_flags ${A_DEPS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  if(A_DISPLAY)
    set_tests_properties(${name} PROPERTIES LABELS display)
  endif()
endfunction()

# orv_add_fuzzer(name SOURCES... [DEPS ...]) : a libFuzzer target; its seed corpus lives in tests/fuzz/corpus/<name>.
function(orv_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE orv_flags ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
