# acfg_service(TARGET): makes the executable TARGET a service whose generator libacfg
# finds. It links acfg::acfg, exports acfgcb_cfg_gen from the program, fails the link when
# the program does not define it, and makes a function defined without a prior declaration
# a compile error, so that a misspelt generator (which <acfg/service.h> does not declare)
# stops the build instead of leaving requests unanswered.
function(acfg_service target)
  target_link_libraries(${target} PRIVATE acfg::acfg)
  target_link_options(${target} PRIVATE
    LINKER:--require-defined=acfgcb_cfg_gen LINKER:--export-dynamic-symbol=acfgcb_cfg_gen)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:C>:-Wmissing-prototypes -Werror=missing-prototypes>
    $<$<COMPILE_LANGUAGE:CXX>:-Wmissing-declarations -Werror=missing-declarations>)
endfunction()
