# acfg_version_script_names(MAP OUT): reads the linker version script MAP and sets OUT to
# its exported names, each as NAME@NODE, node by node in the order of the script, each
# node first listing itself (NODE@NODE). The one reader of the export maps, for the
# exports tests and the Debian symbols file.
function(acfg_version_script_names map out)
  file(READ ${map} script)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" script "${script}")
  # A semicolon would split CMake lists: the script's end-of-name marks become commas.
  string(REPLACE ";" "," script "${script}")
  string(REGEX MATCHALL "[A-Za-z0-9_.]+[ \t\n]*{[^}]*}" nodes "${script}")
  set(names "")
  foreach(node IN LISTS nodes)
    string(REGEX MATCH "^[A-Za-z0-9_.]+" node_name "${node}")
    list(APPEND names "${node_name}@${node_name}")
    # The names of the node's global part: up to "local:" or the end of the node.
    string(REGEX REPLACE "local:.*" "" globals "${node}")
    string(REGEX REPLACE "^.*global:" "" globals "${globals}")
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ \t\n]*," listed "${globals}")
    foreach(name IN LISTS listed)
      string(REGEX REPLACE "[ \t\n]*,$" "" name "${name}")
      list(APPEND names "${name}@${node_name}")
    endforeach()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
