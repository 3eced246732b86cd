# acfg_symbols_file(OUTPUT SONAME=MAP...): writes the Debian symbols file of libacfg1 to
# OUTPUT from the version script MAP of each shared library SONAME: every name the map
# lists, under its version node, with the release that added it as its minimum version
# (nodes ACFG_1.1 and ACFG_PLATFORM_1.1: 1.1.0). The maps stay the one list of exported
# names; the package tests check the file against the libraries with dpkg-gensymbols.
include(${CMAKE_CURRENT_LIST_DIR}/../VersionScript.cmake)
function(acfg_symbols_file output)
  set(text "")
  foreach(pair IN LISTS ARGN)
    string(REGEX MATCH "^[^=]*" soname "${pair}")
    string(REGEX REPLACE "^[^=]*=" "" map "${pair}")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${map})
    string(APPEND text "${soname} libacfg1 #MINVER#\n* Build-Depends-Package: libacfg-dev\n")
    acfg_version_script_names(${map} names)
    foreach(name IN LISTS names)
      string(REGEX MATCH "[0-9]+\\.[0-9]+$" release "${name}")
      string(APPEND text " ${name} ${release}.0\n")
    endforeach()
  endforeach()
  file(WRITE ${output} "${text}")
endfunction()
