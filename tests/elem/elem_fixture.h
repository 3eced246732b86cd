// Fixture of the element tests: a fresh tree per test, a debug element so that guarded
// traces are recorded, and readers for the traces and the tree's contents.
#ifndef ACFG_TESTS_ELEM_ELEM_FIXTURE_H
#define ACFG_TESTS_ELEM_ELEM_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/trace.h"
#include "platform/dbg.h"

namespace acfg_test {

// The texts of the history records written since the last dbg_hist_clear(), oldest first.
inline std::vector<std::string> traces() {
  std::vector<std::string> texts;
  for (size_t i = 0; i < dbg_hist_count(); ++i) {
    uint32_t event = 0, length = 0;
    const void *record = nullptr;
    if (dbg_hist_get(i, &event, &record, &length) == 0 && event == ACFG_TRACE_EVENT)
      texts.emplace_back(static_cast<const char *>(record) + 4);
  }
  return texts;
}

class ElemTest : public testing::Test {
 protected:
  void SetUp() override {
    static const uint32_t debug_elem = dbg_elem_create("elem-test");
    acfg_trcmux_dbg_elem_set(debug_elem);
    dbg_hist_clear();
    acfg_hdl_init(&hdl_);
    ASSERT_NE(hdl_, nullptr);
  }
  void TearDown() override {
    acfg_service_info_cleanup(hdl_);
    acfg_trcmux_dbg_elem_set(0);
  }

  // The element (uuid, elem_id), or null.
  acfg_elem_info *elem(uint32_t uuid, uint32_t elem_id) {
    acfg_elem_info *found = nullptr;
    return acfg_elem_info_search(hdl_, uuid, elem_id, &found) == ACFG_OK ? found : nullptr;
  }

  size_t elem_count() const {
    size_t n = 0;
    for (const acfg_elem_info *e = hdl_->elems; e != nullptr; e = e->next) ++n;
    return n;
  }

  acfg_service_info *hdl_ = nullptr;
};

}  // namespace acfg_test

#endif
