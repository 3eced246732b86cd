// The per-thread watch of the trees of the request being handled.
#include "elem/tree_watch.h"

#include "trace/diag.h"

namespace acfg {
namespace {

thread_local TreeWatch *current = nullptr;

}  // namespace

TreeWatch::TreeWatch() : outer_(current) {
  current = this;
}

TreeWatch::~TreeWatch() {
  current = outer_;
}

void TreeWatch::unreleased(acfg_service_info *trees[kTrees], size_t *count) const {
  *count = 0;
  for (size_t i = 0; i < used_; ++i)
    if (entries_[i].made_here && !entries_[i].released)
      trees[(*count)++] = const_cast<acfg_service_info *>(entries_[i].tree);
}

TreeWatch::Entry *TreeWatch::find(const acfg_service_info *hdl) {
  for (size_t i = 0; i < used_; ++i)
    if (entries_[i].tree == hdl) return &entries_[i];
  return nullptr;
}

TreeWatch::Entry *TreeWatch::slot_for(const acfg_service_info *hdl) {
  if (Entry *entry = find(hdl)) return entry;
  if (used_ == kTrees) return nullptr;
  entries_[used_] = {hdl, false, false};
  return &entries_[used_++];
}

void tree_made(acfg_service_info *hdl) {
  if (current == nullptr || hdl == nullptr) return;
  // A new tree at the address of a released one is that new tree from now on.
  if (TreeWatch::Entry *entry = current->slot_for(hdl)) *entry = {hdl, true, false};
}

bool tree_usable(const acfg_service_info *hdl, const char *operation) {
  if (current == nullptr) return true;
  const TreeWatch::Entry *entry = current->find(hdl);
  if (entry == nullptr || !entry->released) return true;
  diag_err(
      "acfg: %s refused: this tree was answered or released already while handling this "
      "request, and its memory is gone (ACFG_E_MISUSE)\n",
      operation);
  return false;
}

bool tree_release_allowed(const acfg_service_info *hdl, const char *operation) {
  if (current == nullptr || hdl == nullptr) return true;
  if (!tree_usable(hdl, operation)) return false;
  if (TreeWatch::Entry *entry = current->slot_for(hdl)) entry->released = true;
  return true;
}

void tree_answer_started() {
  if (current != nullptr) current->answered_ = true;
}

}  // namespace acfg
