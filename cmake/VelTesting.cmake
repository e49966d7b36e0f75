# vel_add_gtest(NAME LABEL unit|e2e SOURCES ... LIBS ...): one GoogleTest executable, one CTest test.
# Unit tests run on Qt's offscreen platform; end-to-end tests need the X display of scripts/test
# and run one at a time, because focus and pointer are shared on a display.
function(vel_add_gtest name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE VelTestSupport GTest::gtest GTest::gmock ${ARG_LIBS})
  vel_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABEL STREQUAL "e2e")
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_XCB_GL_INTEGRATION=none;VEL_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/e2e-screenshots")
  else()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
