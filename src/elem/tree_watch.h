// What the library sees of the trees of one request: the trees that the generator makes
// and releases on its thread while acfg_process_msg() runs it, kept by pointer only.
//
// A tree's pointer is never dereferenced here, so a released tree can be recognised
// without touching its freed memory: a second acfg_respond() or acfg_service_info_cleanup()
// of it during the request is refused instead of freeing it again. A pointer that a new
// tree takes over after the old one was freed counts as the new tree. Outside a request,
// or for more trees than a request watches, nothing is refused.
#ifndef ACFG_SRC_ELEM_TREE_WATCH_H
#define ACFG_SRC_ELEM_TREE_WATCH_H

#include <cstddef>
#include <cstdint>

#include "acfg/elem.h"

namespace acfg {

// The watch of one request on the calling thread, from construction to destruction;
// requests handled inside it (a generator that hands a message on) get watches of their
// own and restore this one when they end.
class TreeWatch {
 public:
  // Trees a request watches; a generator makes one, seldom two.
  static constexpr size_t kTrees = 8;

  TreeWatch();
  ~TreeWatch();
  TreeWatch(const TreeWatch &) = delete;
  TreeWatch &operator=(const TreeWatch &) = delete;

  // Whether the generator called acfg_respond() during the request.
  bool answered() const { return answered_; }
  // The trees made during the request and neither answered nor released; *count of them
  // (at most kTrees) are stored in trees.
  void unreleased(acfg_service_info *trees[kTrees], size_t *count) const;

 private:
  friend void tree_made(acfg_service_info *hdl);
  friend bool tree_usable(const acfg_service_info *hdl, const char *operation);
  friend bool tree_release_allowed(const acfg_service_info *hdl, const char *operation);
  friend void tree_answer_started();

  struct Entry {
    const acfg_service_info *tree;
    bool made_here;
    bool released;
  };
  Entry *find(const acfg_service_info *hdl);
  Entry *slot_for(const acfg_service_info *hdl);

  Entry entries_[kTrees] = {};
  size_t used_ = 0;
  bool answered_ = false;
  TreeWatch *outer_;
};

// acfg_hdl_init() made hdl.
void tree_made(acfg_service_info *hdl);

// Whether operation may use hdl: false, with one line on the error stream, when the watch
// saw it released (or answered) already.
bool tree_usable(const acfg_service_info *hdl, const char *operation);

// As tree_usable(), and records the release when it is allowed.
bool tree_release_allowed(const acfg_service_info *hdl, const char *operation);

// acfg_respond() is answering the request.
void tree_answer_started();

}  // namespace acfg

#endif
