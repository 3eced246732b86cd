# Installs BUILD_DIR into SCRATCH_DIR/prefix, configures and builds the consumer project
# against it with the compiler and flags of the build, and runs its programs.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGV " " command)
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}\n${err}")
  endif()
endfunction()

set(prefix ${SCRATCH_DIR}/prefix)
set(consumer_build ${SCRATCH_DIR}/consumer)
file(REMOVE_RECURSE ${SCRATCH_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The installed package files and the cross-ABI .pc files of the build's own libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${PKG_CONFIG_LIBDIR}")
file(GLOB pc_dirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
string(JOIN ":" pc_path ${pc_dirs})
set(ENV{PKG_CONFIG_PATH} "${pc_path}")
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    "-DCMAKE_LIBRARY_ARCHITECTURE=${LIBRARY_ARCHITECTURE}"
    -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${consumer_build})

# The installed libraries carry no run path; the loader finds them through the prefix.
file(GLOB lib_dirs ${prefix}/lib*)
string(JOIN ":" lib_path ${lib_dirs})
set(ENV{LD_LIBRARY_PATH} "${lib_path}")
foreach(program c_api_test_cmake c_api_test_pkgconfig)
  run(${consumer_build}/${program})
endforeach()
