// Support of the rendering tests: a spy on the command-line library's renderer and tx set-up,
// malloc failure injection for the library's objects, and a fixture with a tree, a debug
// element and a handle slot.
//
// The spy and the injection are definitions in the test program: cli_show_run_opt_cr and
// cli_rsp_init are interposed over the platform library's (and forward to them), and the
// library's objects reach malloc and calloc through the linker's --wrap.
#ifndef ACFG_TESTS_RENDER_RENDER_SUPPORT_H
#define ACFG_TESTS_RENDER_RENDER_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "acfg/elem.h"
#include "acfg/render.h"
#include "platform/cli.h"
#include "render/handle.h"
#include "acfg/trace.h"
#include "platform/dbg.h"

namespace acfg_test {

// What the renderer was given, and how it is to behave.
struct RenderSpy {
  unsigned calls = 0;
  uint32_t option = 0;
  uint32_t debug_flags = 0;            // cli_debug_flags during the call
  uintptr_t copy_address = 0;          // the render copy's receive header
  std::vector<unsigned char> copy;     // receive header and message, as given
  bool leave_null = false;             // render nothing and leave cli_out_str null
  bool fail_rsp_init = false;          // cli_rsp_init returns null
};
extern RenderSpy spy;

// The next malloc or calloc of the library's objects fails after skip successful ones; one
// failure, then allocations succeed again.
void malloc_fail_after(unsigned skip);
void malloc_fail_clear();

// Releases a tree built by the element and rendering operations.
void release_tree(acfg_service_info *hdl);

// The texts of the history records written since the last dbg_hist_clear(), oldest first.
std::vector<std::string> traces();
bool traced(const std::string &text);

// Appends commands to the tx message of hdl: (depth, text) pairs.
void add_commands(acfg_tlv_hdl *hdl, const std::vector<std::pair<uint32_t, std::string>> &cmds);
// Appends one top-level command that brings the tx message to exactly len bytes.
void fill_to(acfg_tlv_hdl *hdl, uint32_t len);
// The tx message's current size (end - start).
uint32_t tx_size(acfg_tlv_hdl *hdl);

// A tree with element (5, 1), default uuid 5, a debug element, and a handle in slot_.
class RenderTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  acfg_elem_info *elem(uint32_t uuid, uint32_t elem_id);
  // Adds a two-level tree to the handle in slot_; returns the text it renders to.
  std::string add_tree(const std::string &name);
  std::string out_str() const;

  acfg_service_info *hdl_ = nullptr;
  acfg_tlv_hdl *slot_ = nullptr;
  uint32_t debug_elem_ = 0;
};

}  // namespace acfg_test

#endif
