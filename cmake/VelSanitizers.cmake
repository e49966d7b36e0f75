# Sanitizer and fuzzing builds, each in a build directory of its own:
#   -DVEL_SANITIZE=address  AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer
#   -DVEL_SANITIZE=thread   ThreadSanitizer
#   -DVEL_FUZZ=ON           the libFuzzer targets of tests/fuzz (clang only; with ASan and UBSan)
# The runtime options and the suppression files of tests/sanitizers/ are set for every CTest run
# of such a build, so `ctest --test-dir <build>` reports exactly what scripts/test reports.
include_guard(GLOBAL)

set(VEL_SANITIZE "" CACHE STRING "Sanitizer build: address (with undefined) or thread; empty: none")
set_property(CACHE VEL_SANITIZE PROPERTY STRINGS "" address thread)
option(VEL_FUZZ "Build the libFuzzer targets of tests/fuzz (needs clang)" OFF)

set(VEL_SANITIZER_DIR ${CMAKE_SOURCE_DIR}/tests/sanitizers)

if(VEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VEL_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(VEL_SANITIZE STREQUAL "")
    set(VEL_SANITIZE address)
  endif()
  # Coverage for the fuzzer in all of our code; the fuzz targets add -fsanitize=fuzzer themselves.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VEL_SANITIZE STREQUAL "address")
  set(vel_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
elseif(VEL_SANITIZE STREQUAL "thread")
  set(vel_sanitize_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT VEL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VEL_SANITIZE must be address or thread, not '${VEL_SANITIZE}'")
endif()

if(vel_sanitize_flags)
  message(STATUS "Sanitizers: ${VEL_SANITIZE} (${vel_sanitize_flags})")
  add_compile_options(${vel_sanitize_flags})
  add_link_options(${vel_sanitize_flags})

  # Read by ctest before it runs a test of this build; a variable already set by the caller wins.
  set(vel_env_file ${CMAKE_BINARY_DIR}/VelSanitizerEnvironment.cmake)
  set(vel_common "print_suppressions=0")
  file(WRITE ${vel_env_file}
    "# Written by cmake/VelSanitizers.cmake: runtime options of the ${VEL_SANITIZE} build.\n"
    "macro(vel_default_env name value)\n"
    "  if(NOT DEFINED ENV{\${name}})\n"
    "    set(ENV{\${name}} \"\${value}\")\n"
    "  endif()\n"
    "endmacro()\n")
  if(VEL_SANITIZE STREQUAL "address")
    file(APPEND ${vel_env_file}
      "vel_default_env(ASAN_OPTIONS \"detect_leaks=1:detect_stack_use_after_return=0:abort_on_error=0:${vel_common}\")\n"
      "vel_default_env(LSAN_OPTIONS \"suppressions=${VEL_SANITIZER_DIR}/lsan.supp:${vel_common}\")\n"
      "vel_default_env(UBSAN_OPTIONS \"print_stacktrace=1:halt_on_error=1:suppressions=${VEL_SANITIZER_DIR}/ubsan.supp:${vel_common}\")\n")
  else()
    file(APPEND ${vel_env_file}
      "vel_default_env(TSAN_OPTIONS \"halt_on_error=0:exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${VEL_SANITIZER_DIR}/tsan.supp:${vel_common}\")\n")
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${vel_env_file})
endif()

if(VEL_FUZZ)
  # The libraries the targets link are defined later; CMake resolves their names at generation.
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/fuzz ${CMAKE_BINARY_DIR}/tests/fuzz)
endif()
