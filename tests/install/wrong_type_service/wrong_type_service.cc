// The generator with an int where the library passes a uintptr_t: a C++ overload, which
// the library would never find.
#include <acfg/acfg.h>

int32_t acfgcb_cfg_gen(msg_handle *, msg *, int) {
  return 0;
}

int main() {
  return 0;
}
