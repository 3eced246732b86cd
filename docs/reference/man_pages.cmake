# Makes the installed form of Doxygen's manual pages in MAN_DIR: each page compressed as
# Debian ships them (gzip -9n), and each of Doxygen's ".so" link pages made a symbolic
# link to the compressed page it names, in OUT_DIR. Links are kept for the library's own
# names only: Doxygen makes one for every record field as well ("next", "index"), whose
# names belong to other manual pages of the system.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${OUT_DIR})
file(GLOB pages RELATIVE ${CMAKE_CURRENT_BINARY_DIR}/${MAN_DIR} ${MAN_DIR}/*.3)
foreach(page IN LISTS pages)
  file(READ ${MAN_DIR}/${page} text)
  if(text MATCHES "^\\.so man3/([^\n]+)\n?$")
    set(target ${CMAKE_MATCH_1})
    if(NOT page MATCHES "^(acfg_|ACFG_|show_feature_table|show_sap_table|intf_name)")
      continue()
    endif()
    file(CREATE_LINK ${target}.gz ${OUT_DIR}/${page}.gz SYMBOLIC)
  else()
    execute_process(COMMAND gzip -9nc ${MAN_DIR}/${page} OUTPUT_FILE ${OUT_DIR}/${page}.gz
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
