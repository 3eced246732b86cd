/* The generator under a wrong name: the library would never find it. */
#include <acfg/acfg.h>

int32_t acfgcb_cfg_generator(struct msg_handle *handle, struct msg *msg, uintptr_t ctx) {
  (void)handle;
  (void)msg;
  (void)ctx;
  return 0;
}

int main(void) {
  return 0;
}
