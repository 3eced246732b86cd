// expect: use of deleted function .*acfg_respond
// A tree answered by hand besides the answer of the layer.
#include <acfg/acfg.hpp>

acfg::tree generate(const acfg::request &request) {
  acfg::tree tree;
  acfg_respond(tree, request.handle(), request.message());
  return tree;
}
ACFG_GENERATOR(generate)
