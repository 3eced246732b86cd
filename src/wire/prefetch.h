// Prefetching for the passes over an element tree.
//
// A large tree lies scattered over the heap, one element and its strings and tables in a
// dozen blocks, so a pass that walks it waits on memory for each of them. A Lookahead
// walks the list ahead of the pass: it starts loading the element kElemsAhead ahead of the
// one being worked on, the text and table headers of the one kMembersAhead ahead (loaded
// itself by then), and the characters of the next one's text, so that each arrives about
// when the pass reaches it. It only reads the list, ahead of where the pass is, so a
// release pass may free each element once it has stepped past it.
#ifndef ACFG_SRC_WIRE_PREFETCH_H
#define ACFG_SRC_WIRE_PREFETCH_H

#include "acfg/elem.h"

namespace acfg::wire {

class Lookahead {
 public:
  explicit Lookahead(const acfg_elem_info *first)
      : next_(advanced(first, 1)),
        members_(advanced(next_, kMembersAhead - 1)),
        far_(advanced(members_, kElemsAhead - kMembersAhead)) {}

  // Called once for each element, before the pass works on it.
  void step() {
    if (next_ == nullptr) return;
    if (next_->text != nullptr) __builtin_prefetch(next_->text->str);
    next_ = next_->next;
    if (members_ != nullptr) {
      __builtin_prefetch(members_->text);
      __builtin_prefetch(members_->deps);
      __builtin_prefetch(members_->id_table);
      __builtin_prefetch(members_->keystr_table);
      __builtin_prefetch(members_->key_table);
      members_ = members_->next;
    }
    if (far_ != nullptr) {
      __builtin_prefetch(far_);
      far_ = far_->next;
    }
  }

 private:
  static constexpr int kElemsAhead = 8, kMembersAhead = 4;

  static const acfg_elem_info *advanced(const acfg_elem_info *elem, int by) {
    for (int i = 0; i < by && elem != nullptr; ++i) elem = elem->next;
    return elem;
  }

  const acfg_elem_info *next_;     // the element after the current one
  const acfg_elem_info *members_;  // kMembersAhead ahead
  const acfg_elem_info *far_;      // kElemsAhead ahead
};

}  // namespace acfg::wire

#endif
