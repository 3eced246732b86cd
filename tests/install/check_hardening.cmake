# Checks that the installed libraries and acfgctl under SCRATCH_DIR/prefix are built
# hardened, as readelf and nm see them: relocations read-only after load (GNU_RELRO) and
# resolved at load (BIND_NOW), acfgctl a position-independent executable, the stack
# protector in each, and, where the build fortifies (FORTIFIED), fortified C library calls
# (__*_chk) in each.
cmake_minimum_required(VERSION 3.25)
set(prefix ${SCRATCH_DIR}/prefix)
foreach(file ${LIBDIR}/libacfg.so.1 ${LIBDIR}/libacfgplatform.so.1 bin/acfgctl)
  execute_process(COMMAND ${READELF} -d -l -h -W ${prefix}/${file} OUTPUT_VARIABLE elf
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${NM} -D --undefined-only ${prefix}/${file} OUTPUT_VARIABLE undefined
                  COMMAND_ERROR_IS_FATAL ANY)
  set(missing "")
  if(NOT elf MATCHES "GNU_RELRO")
    list(APPEND missing RELRO)
  endif()
  if(NOT elf MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW" OR NOT elf MATCHES "\\(FLAGS_1\\)[^\n]*NOW")
    list(APPEND missing BIND_NOW)
  endif()
  if(NOT elf MATCHES "Type: +DYN")
    list(APPEND missing "position independence")
  endif()
  if(NOT undefined MATCHES "__stack_chk_fail")
    list(APPEND missing "stack protector")
  endif()
  string(REGEX MATCHALL "__[a-z]+_chk@" fortified "${undefined}")
  list(REMOVE_ITEM fortified "__stack_chk@")
  if(FORTIFIED AND NOT fortified)
    list(APPEND missing "fortified calls")
  endif()
  if(missing)
    message(FATAL_ERROR "${file} is built without: ${missing}")
  endif()
  message(STATUS "${file}: RELRO, BIND_NOW, PIC, stack protector, fortified calls: ${fortified}")
endforeach()
