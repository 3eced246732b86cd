# Compares the dynamic symbols that LIBRARY defines with its version script MAP: every
# name the map lists is exported under the version node that lists it, as the default
# version (NAME@@NODE), and nothing else is exported but the nodes themselves; so a name
# that leaks out (a C++ internal, a helper) fails, and so does a name that the map lists
# but the library lost or put under another node. Also checks that LIBRARY carries
# SONAME.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VersionScript.cmake)
acfg_version_script_names(${MAP} listed)
set(expected "")
set(node_names "")
foreach(entry IN LISTS listed)
  string(REGEX MATCH "[^@]*$" node "${entry}")
  string(REGEX MATCH "^[^@]*" name "${entry}")
  if(name STREQUAL node)
    list(APPEND node_names ${node})
  else()
    list(APPEND expected "${name}@@${node}")
  endif()
endforeach()
list(LENGTH expected expected_count)
if(expected_count EQUAL 0)
  message(FATAL_ERROR "${MAP} lists no names: it was not read")
endif()

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  if(name STREQUAL "" OR name IN_LIST node_names)
    continue()
  endif()
  list(APPEND exported "${name}")
endforeach()

set(leaked ${exported})
list(REMOVE_ITEM leaked ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${exported})
if(leaked OR missing)
  list(JOIN leaked "\n  " leaked)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "${LIBRARY} and ${MAP} disagree.\n"
    "Exported, but not so listed in the map:\n  ${leaked}\n"
    "Listed in the map, but not so exported:\n  ${missing}")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT headers MATCHES "SONAME +${SONAME}\n")
  message(FATAL_ERROR "${LIBRARY} does not carry SONAME ${SONAME}")
endif()
message(STATUS "${expected_count} exported names as ${MAP} lists them, SONAME ${SONAME}")
