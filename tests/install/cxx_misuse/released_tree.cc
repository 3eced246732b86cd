// expect: use of deleted function .*acfg_service_info_cleanup
// A tree released by hand, which its owner releases again.
#include <acfg/acfg.hpp>

void drop(acfg::tree &tree) {
  acfg_service_info_cleanup(tree);
}
