# Compiles each misuse of the C++ layer in cxx_misuse/ against the installed headers of
# SCRATCH_DIR/prefix, with the compiler and flags of this build: each must fail, with a
# message that matches the line "// expect: REGEX" at its top.
cmake_minimum_required(VERSION 3.25)
set(prefix ${SCRATCH_DIR}/prefix)
set(ENV{PKG_CONFIG_LIBDIR} "${PKG_CONFIG_LIBDIR}")
execute_process(COMMAND pkg-config --cflags glib-2.0 OUTPUT_VARIABLE glib_flags
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(glib_flags UNIX_COMMAND "${glib_flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
file(GLOB cases ${CMAKE_CURRENT_LIST_DIR}/cxx_misuse/*.cc)
foreach(case IN LISTS cases)
  file(STRINGS ${case} expect LIMIT_COUNT 1 REGEX "^// expect: ")
  string(REGEX REPLACE "^// expect: " "" expect "${expect}")
  execute_process(COMMAND ${CXX_COMPILER} ${cxx_flags} -std=c++20 -fsyntax-only
                          -I${prefix}/include ${glib_flags} ${case}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0 OR NOT out MATCHES "${expect}")
    message(FATAL_ERROR "${case} should not compile, with \"${expect}\" (${rc}):\n${out}")
  endif()
  message(STATUS "${case}: refused as it should be")
endforeach()
