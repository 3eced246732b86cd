// expect: a generator is acfg::tree NAME\(const acfg::request &\)
// A generator that takes the request by value and answers nothing.
#include <acfg/acfg.hpp>

void generate(acfg::request) {}
ACFG_GENERATOR(generate)
