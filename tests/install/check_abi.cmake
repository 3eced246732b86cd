# Compares the ABI of LIBRARY, as abidw describes it from its debug information and the
# public headers in HEADERS, with the committed description BASELINE: any change of an
# exported function or variable, or of a public record, type or enumeration it reaches,
# fails, and so does an added name, until the baseline is moved on purpose. With
# UPDATE=ON it writes the description to BASELINE instead (scripts/abi-baseline does so
# for both ABIs).
cmake_minimum_required(VERSION 3.25)
# Only what the public headers declare, without locations or build paths, so that the
# description changes only when the interface does.
set(abidw_options --headers-dir ${HEADERS} --drop-private-types --drop-undefined-syms
    --exported-interfaces-only --no-show-locs --no-comp-dir-path --no-corpus-path --no-elf-needed)
if(UPDATE)
  set(described ${BASELINE})
else()
  set(described ${WORK_DIR}/current.abi)
endif()
execute_process(COMMAND ${ABIDW} ${abidw_options} --out-file ${described} ${LIBRARY}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "abidw failed (${rc}) on ${LIBRARY}: ${err}")
endif()
# The translation units are named from the source tree, not from where it was checked out.
file(READ ${described} description)
string(REPLACE "'${SOURCE_DIR}/" "'" description "${description}")
file(WRITE ${described} "${description}")
if(UPDATE)
  message(STATUS "ABI baseline written: ${BASELINE}")
  return()
endif()

execute_process(COMMAND ${ABIDIFF} ${BASELINE} ${described}
                RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The ABI of ${LIBRARY} differs from the baseline ${BASELINE} "
    "(abidiff status ${rc}):\n${report}${err}\n"
    "If the change is meant, and allowed by the ABI policy of docs/PACKAGING.md, move the "
    "baseline with scripts/abi-baseline and commit it with the change.")
endif()
message(STATUS "ABI of ${LIBRARY} as in ${BASELINE}")
