// expect: use of deleted function .*acfg::tree::tree\(const acfg::tree&\)
// A copy of a tree, which two owners would release.
#include <acfg/acfg.hpp>

acfg::tree generate(const acfg::request &) {
  acfg::tree tree;
  acfg::tree copy = tree;
  return copy;
}
