# Configures and builds the project PROJECT_DIR against the prefix SCRATCH_DIR/prefix that
# install_tree made, with the compilers and flags of this build, in SCRATCH_DIR/NAME. Then
# runs CHECK, when given, as `CHECK PREFIX BUILD_DIR CHECK_ARGS...`; otherwise the programs
# named in RUN.
# With FAILS_WITH, the build must fail instead, with output that matches it.
# No library path is set: the programs find the installed libraries by their run paths.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGV " " command)
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}\n${err}")
  endif()
  message("${out}${err}")
endfunction()

set(prefix ${SCRATCH_DIR}/prefix)
set(build ${SCRATCH_DIR}/${NAME})
file(REMOVE_RECURSE ${build})

# The installed .pc file, and the .pc files of the build's own ABI for GLib.
set(ENV{PKG_CONFIG_LIBDIR} "${PKG_CONFIG_LIBDIR}")
file(GLOB pc_dirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
string(JOIN ":" pc_path ${pc_dirs})
set(ENV{PKG_CONFIG_PATH} "${pc_path}")
set(ENV{CC} "${C_COMPILER}")
set(ENV{CFLAGS} "${C_FLAGS}")
set(ENV{CXX} "${CXX_COMPILER}")
set(ENV{CXXFLAGS} "${CXX_FLAGS}")
set(ENV{LDFLAGS} "${LINKER_FLAGS}")

run(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${build} -G ${GENERATOR} --no-warn-unused-cli
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    "-DCMAKE_LIBRARY_ARCHITECTURE=${LIBRARY_ARCHITECTURE}"
    -DCMAKE_PREFIX_PATH=${prefix})
if(FAILS_WITH)
  # The build must fail, saying why.
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0 OR NOT out MATCHES "${FAILS_WITH}")
    message(FATAL_ERROR "the build should have failed with \"${FAILS_WITH}\" (${rc}):\n${out}")
  endif()
  return()
endif()
run(${CMAKE_COMMAND} --build ${build})

if(CHECK)
  run(${CHECK} ${prefix} ${build} ${CHECK_ARGS})
else()
  foreach(program IN LISTS RUN)
    run(${build}/${program})
  endforeach()
endif()
