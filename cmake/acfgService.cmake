# acfg_service(TARGET): makes the executable TARGET a service whose generator libacfg
# finds. It links acfg::acfg, exports acfgcb_cfg_gen from the program, and fails the link
# when the program does not define it with C linkage: a misspelt generator, or in C++ one
# of another type (which C++ takes for an overload of another name), stops the build
# instead of leaving requests unanswered. In C a generator of another type does not
# compile against <acfg/service.h>; in C++ the generator that ACFG_GENERATOR of
# <acfg/acfg.hpp> defines has its type checked when it compiles. Nothing else of the
# program's code is touched: no warning option is added.
function(acfg_service target)
  target_link_libraries(${target} PRIVATE acfg::acfg)
  target_link_options(${target} PRIVATE
    LINKER:--require-defined=acfgcb_cfg_gen LINKER:--export-dynamic-symbol=acfgcb_cfg_gen)
endfunction()
