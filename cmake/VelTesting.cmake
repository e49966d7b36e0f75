# Tests. Unit tests run on Qt's offscreen platform. Every end-to-end test runs through
# tests/support/run_with_xvfb.sh, which starts an X server of its own for the test's process, so
# any number of them run at once (ctest -j) and every shard of a run is self-contained.
include_guard(GLOBAL)

get_filename_component(vel_launcher ${CMAKE_CURRENT_LIST_DIR}/../tests/support/run_with_xvfb.sh ABSOLUTE)
set(VEL_E2E_LAUNCHER bash ${vel_launcher})
# A failing end-to-end test leaves its screenshot here (scripts/test collects them).
set(VEL_E2E_SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/e2e-screenshots)
# CTest slots (ctest -j) that one end-to-end test takes: its process runs the automation task
# flat out and its X server needs a core as well. On oversubscribed cores events arrive later
# than the toolkit's settles wait, and tests that pass on their own fail: measured with CPU
# burners on every core, even one test at a time.
set(VEL_E2E_PROCESSORS 2)

# vel_add_gtest(NAME LABEL unit|e2e SOURCES ... LIBS ... [TIMEOUT seconds] [PARTS part=filter ...])
# One GoogleTest executable and one CTest test of the same name. With PARTS, one CTest test
# NAME_part per entry instead, each running the executable with --gtest_filter=filter in a
# process (and for e2e on a display) of its own, so that long suites run side by side.
function(vel_add_gtest name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;PARTS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE VelTestSupport GTest::gtest GTest::gmock ${ARG_LIBS})
  vel_warnings(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_PARTS)
    _vel_add_gtest_test(${name} ${name} ${ARG_LABEL} ${ARG_TIMEOUT})
    return()
  endif()
  foreach(part ${ARG_PARTS})
    if(NOT part MATCHES "^([A-Za-z0-9_]+)=(.+)$")
      message(FATAL_ERROR "vel_add_gtest(${name}): a part is name=filter, not '${part}'")
    endif()
    _vel_add_gtest_test(${name}_${CMAKE_MATCH_1} ${name} ${ARG_LABEL} ${ARG_TIMEOUT}
      "--gtest_filter=${CMAKE_MATCH_2}")
  endforeach()
endfunction()

function(_vel_add_gtest_test test target label timeout)
  if(label STREQUAL "e2e")
    add_test(NAME ${test} COMMAND ${VEL_E2E_LAUNCHER} $<TARGET_FILE:${target}> ${ARGN})
    set_tests_properties(${test} PROPERTIES PROCESSORS ${VEL_E2E_PROCESSORS}
      ENVIRONMENT "VEL_SCREENSHOT_DIR=${VEL_E2E_SCREENSHOT_DIR}")
  else()
    # The file's path, not the bare target name: `ctest --show-only` then names the executable
    # before it is built (scripts/test builds just what the selected tests run).
    add_test(NAME ${test} COMMAND $<TARGET_FILE:${target}> ${ARGN})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${test} PROPERTIES LABELS ${label} TIMEOUT ${timeout})
endfunction()

# vel_add_e2e_test(NAME name COMMAND command [arg...] [TIMEOUT seconds] [LABELS label...]
#                  [ENVIRONMENT VAR=value...])
# An end-to-end test that is not a GoogleTest executable (a script, a pytest run): label e2e
# plus LABELS, and the launcher gives it a display of its own. A test that starts its own
# server (as the Python front end's launcher does) needs no display and can use add_test.
function(vel_add_e2e_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_COMMAND)
    message(FATAL_ERROR "vel_add_e2e_test needs NAME and COMMAND")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${VEL_E2E_LAUNCHER} ${ARG_COMMAND})
  set(labels e2e ${ARG_LABELS})
  set(environment VEL_SCREENSHOT_DIR=${VEL_E2E_SCREENSHOT_DIR} ${ARG_ENVIRONMENT})
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT}
    PROCESSORS ${VEL_E2E_PROCESSORS} ENVIRONMENT "${environment}")
endfunction()
