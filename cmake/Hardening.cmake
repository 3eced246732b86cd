# Hardened builds of everything this project compiles and links, with the flags that
# Debian's dpkg-buildflags gives packages (hardening=+all): stack protector, fortified C
# library calls, position-independent executables, read-only relocations resolved at load
# (RELRO, BIND_NOW), and format strings checked. Fortification needs the optimiser and
# would duplicate the sanitizers' checks, so Debug and sanitizer builds go without it.
include(CheckPIESupported)
check_pie_supported()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
if(NOT ACFG_SANITIZE)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
