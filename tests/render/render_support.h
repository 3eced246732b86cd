// Support of the rendering tests: a spy on the command-line library's renderer and tx
// set-up, readers of command messages, and a fixture with a tree, a debug element and a
// handle slot.
//
// The tests link the allocation-failure build of the library (support/failalloc.h). The
// spy's definitions of cli_show_run_opt_cr and cli_rsp_init take the place of the platform
// library's for the library's calls, and forward to them.
#ifndef ACFG_TESTS_RENDER_RENDER_SUPPORT_H
#define ACFG_TESTS_RENDER_RENDER_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/render.h"
#include "acfg/trace.h"
#include "platform/cli.h"
#include "platform/dbg.h"
#include "render/handle.h"
#include "support/failalloc.h"
#include "support/traces.h"
#include "support/tree_fixture.h"

namespace acfg_test {

using Bytes = std::vector<unsigned char>;

// What the renderer was given, and how it is to behave.
struct RenderSpy {
  unsigned calls = 0;
  uint32_t option = 0;
  uint32_t debug_flags = 0;    // cli_debug_flags during the call
  uintptr_t copy_address = 0;  // the render copy's receive header
  Bytes copy;                  // receive header and message, as given
  bool leave_null = false;     // render nothing and leave cli_out_str null
  bool fail_rsp_init = false;  // cli_rsp_init returns null
};
extern RenderSpy spy;

// The tx message of a handle, its size (end - start), and the words of a message at any
// alignment.
cli_msg_hdr *tx_msg(acfg_tlv_hdl *hdl);
uint32_t tx_size(acfg_tlv_hdl *hdl);
uint32_t msg_len(const void *message);
uintptr_t msg_magic(const void *message);
// The L message bytes of a saved copy (an element's rxh).
Bytes saved_message(const void *rxh);

// Appends commands to the tx message of hdl: (depth, text) pairs.
void add_commands(acfg_tlv_hdl *hdl, const std::vector<std::pair<uint32_t, std::string>> &cmds);
// Appends one top-level command that brings the tx message to exactly len bytes.
void fill_to(acfg_tlv_hdl *hdl, uint32_t len);

// A tree with element (5, 1), default uuid 5, and a handle in slot_.
class RenderTest : public TreeTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Adds a three-level tree to the handle in slot_; returns the text it renders to.
  std::string add_tree(const std::string &name);
  std::string out_str() const;

  acfg_tlv_hdl *slot_ = nullptr;
};

}  // namespace acfg_test

#endif
