// The operations over acfg_cb_table: running, startup and save configuration of every row.
//
// acfg_cb_table and acfg_cb_table_size are read through their exported declarations, so
// the references go through the global offset table and bind to the program's definitions
// when it has them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "acfg/dispatch.h"
#include "dispatch/field_text.h"
#include "platform/dl.h"
#include "trace/diag.h"
#include "trace/trace.h"
#include "util/unaligned.h"

namespace acfg {
namespace {

using NameText = FieldText<sizeof(acfg_cb_entry::lib_name)>;

// The outcome of calling one function: the invoker's status, and the function's own
// result (0 when it was not called).
struct Outcome {
  int status;
  uint32_t result;
};

Outcome invoke(const NameText &lib, const NameText &func, void *arg, dl_invoke_handler handler) {
  Outcome outcome{0, 0};
  outcome.status = dl_invoke_func(lib.c_str(), func.c_str(), arg, &outcome.result, handler);
  return outcome;
}

// The invoker's text of a called function's non-zero result.
const char *result_text(uint32_t result) {
  return err_to_str(static_cast<int>(result));
}

// The fifth 32-bit word of the caller's argument record asks for reports on standard
// output. It is read at each report, as a generator may change it.
bool run_reports_wanted(const void *arg) {
  if (arg == nullptr) return false;
  return unaligned::load(arg, 16) != 0;
}

// A node of the returned list from a function's output area; null when out of memory.
acfg_cfg_file_node *file_node_from(const acfg_cb_cfg_output &out, acfg_cfg_file_node *next) {
  auto *node = static_cast<acfg_cfg_file_node *>(std::malloc(sizeof(acfg_cfg_file_node)));
  if (node == nullptr) return nullptr;
  node->valid = out.valid;
  std::memcpy(node->path, out.path, sizeof node->path);
  node->path[sizeof node->path - 1] = '\0';
  node->next = next;
  return node;
}

}  // namespace
}  // namespace acfg

using acfg::NameText;

uint32_t acfg_cb_run_cfg_generate(void *arg) {
  for (int32_t row = 0; row < acfg_cb_table_size; ++row) {
    const NameText lib(acfg_cb_table[row].lib_name);
    const NameText func(acfg_cb_table[row].run_cfg_func);
    const acfg::Outcome outcome = acfg::invoke(lib, func, arg, acfg_run_cfg_cb_invoke_handler);
    const char *invoker_text = err_to_str(outcome.status);
    if (outcome.status != 0 && std::strncmp(invoker_text, "Success", 8) != 0) {
      if (acfg::run_reports_wanted(arg))
        acfg::diag_out("Unable to invoke Function %s from library %s: %s\n", func.c_str(),
                       lib.c_str(), invoker_text);
      continue;
    }
    if (outcome.result != 0 && acfg::run_reports_wanted(arg))
      acfg::diag_out("Function %s from library %s returned error: %s\n", func.c_str(), lib.c_str(),
                     acfg::result_text(outcome.result));
  }
  return 0;
}

uint32_t acfg_cb_start_cfg_get(const acfg_cb_cfg_req *req, acfg_cfg_file_node **list,
                               uint32_t *count) {
  if (req == nullptr || list == nullptr || count == nullptr) return ACFG_E_INVALID;
  acfg_cb_invoke_block block{};
  block.req = *req;
  *list = nullptr;
  *count = 0;
  const uint32_t elem = req->dbg_elem;
  for (int32_t row = acfg_cb_table_size - 1; row >= 0; --row) {
    const NameText lib(acfg_cb_table[row].lib_name);
    const NameText func(acfg_cb_table[row].start_cfg_func);
    if (elem != 0) {
      if ((req->flags & ACFG_CB_CFG_REQ_STDOUT) != 0)
        acfg::diag_out("Invoking Function %s from Library %s\n", func.c_str(), lib.c_str());
      else
        acfg_trace_elem(elem, "Invoking Function %s from Library %s", func.c_str(), lib.c_str());
    }
    // A fresh output area for each function, so that one which names no file cannot hand
    // back the file of the function called before it.
    block.out = acfg_cb_cfg_output{};
    const acfg::Outcome outcome = acfg::invoke(lib, func, &block, acfg_start_cfg_cb_invoke_handler);
    if (outcome.status != 0) {
      acfg_trace_elem_unguarded(elem, "Unable to invoke Function %s from library %s: %s\n",
                                func.c_str(), lib.c_str(), err_to_str(outcome.status));
      continue;
    }
    if (outcome.result != 0) {
      acfg_trace_elem_unguarded(elem, "Function %s from library %s returned error: %s",
                                func.c_str(), lib.c_str(), acfg::result_text(outcome.result));
      continue;
    }
    if (block.out.valid == 0) continue;
    acfg_cfg_file_node *node = acfg::file_node_from(block.out, *list);
    if (node == nullptr) return ACFG_E_NOMEM;
    *list = node;
    ++*count;
  }
  return 0;
}

uint32_t acfg_cb_save_cfg(uint32_t id, const char *path, uint32_t dbg_elem) {
  acfg_cb_invoke_block block{};
  block.req.id = id;
  std::snprintf(block.req.path, sizeof block.req.path, "%s", path != nullptr ? path : "");
  block.req.dbg_elem = dbg_elem;
  for (int32_t row = acfg_cb_table_size - 1; row >= 0; --row) {
    const NameText lib(acfg_cb_table[row].lib_name);
    const NameText func(acfg_cb_table[row].save_cfg_func);
    acfg_trace_elem_unguarded(dbg_elem, "Invoking Function %s from Library %s", func.c_str(),
                              lib.c_str());
    const acfg::Outcome outcome = acfg::invoke(lib, func, &block, acfg_start_cfg_cb_invoke_handler);
    if (outcome.status != 0)
      acfg_trace_elem_unguarded(dbg_elem, "Unable to invoke Function %s from library %s: %s",
                                func.c_str(), lib.c_str(), err_to_str(outcome.status));
    else if (outcome.result != 0)
      acfg_trace_elem_unguarded(dbg_elem, "Function %s from library %s returned error: %s",
                                func.c_str(), lib.c_str(), acfg::result_text(outcome.result));
  }
  return 0;
}
