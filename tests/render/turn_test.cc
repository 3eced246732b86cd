// One command rendering at a time in a process: a rendering operation entered while
// another thread renders is refused with ACFG_E_BUSY and one diagnostic line, before it
// touches its tree or its handle; two threads that render side by side (each with a tree
// of its own) never corrupt each other's text.
//
// This program's renderer holds the first rendering that it is told to hold until the
// test lets it go, so that a second thread meets a rendering in progress for certain.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/render.h"
#include "acfg/snmp.h"
#include "acfg/status.h"
#include "platform/cli.h"
#include "support/diag_capture.h"
#include "support/seams.h"

namespace {

std::atomic<bool> hold_next{false};
std::latch *rendering_entered = nullptr;
std::latch *rendering_released = nullptr;

}  // namespace

extern "C" ACFG_TEST_INTERPOSE int cli_show_run_opt_cr(const void *message, uint32_t option) {
  if (hold_next.exchange(false)) {
    rendering_entered->count_down();
    rendering_released->wait();
  }
  static const auto real =
      acfg_test::next_definition<decltype(&cli_show_run_opt_cr)>("cli_show_run_opt_cr");
  return real(message, option);
}

namespace acfg_test {
namespace {

// A tree with element (5, 1) and a handle holding one command, released with it.
struct Fixture {
  Fixture() {
    acfg_hdl_init(&tree);
    acfg_elem_add(tree, 5, 1, 0);
    slot = acfg_tlv_hdl_init();
    cli_tx_cmd_add(cli_rx_tx_get(slot), 0, "hostname turn");
  }
  ~Fixture() {
    acfg_tlv_hdl_delete(slot);
    acfg_service_info_cleanup(tree);
  }
  std::string text() const {
    acfg_elem_info *elem = nullptr;
    acfg_elem_info_search(tree, 5, 1, &elem);
    return elem->text->str;
  }
  acfg_service_info *tree = nullptr;
  acfg_tlv_hdl *slot = nullptr;
};

TEST(RenderTurn, OperationsEnteredWhileAnotherThreadRendersAreRefusedUntouched) {
  std::latch entered(1), released(1);
  rendering_entered = &entered;
  rendering_released = &released;
  Fixture holder;
  uint32_t holder_status = 1;
  hold_next = true;
  std::thread rendering(
      [&] { holder_status = acfg_elem_tlv_add_indent(holder.tree, 1, &holder.slot, 0); });
  entered.wait();

  struct Case {
    const char *operation;
    std::function<uint32_t(Fixture &)> call;
  };
  const Case cases[] = {
      {"acfg_elem_tlv_add_indent",
       [](Fixture &f) { return acfg_elem_tlv_add_indent(f.tree, 1, &f.slot, 0); }},
      {"acfg_elem_ifindex_tlv_add_indent",
       [](Fixture &f) { return acfg_elem_ifindex_tlv_add_indent(f.tree, 1, 7, &f.slot, 0); }},
      {"acfg_process_tlv_handle",
       [](Fixture &f) { return acfg_process_tlv_handle(f.tree, 1, f.slot, 0); }},
      {"acfg_snmp_trap_config_tlv_add",
       [](Fixture &f) { return acfg_snmp_trap_config_tlv_add(f.tree, &f.slot); }},
      {"acfg_elem_tlv_add_indent_old",
       [](Fixture &f) { return acfg_elem_tlv_add_indent_old(f.tree, 1, f.slot); }},
      {"acfg_elem_ifindex_tlv_add_indent_old",
       [](Fixture &f) { return acfg_elem_ifindex_tlv_add_indent_old(f.tree, 1, 7, f.slot, 0); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.operation);
    DiagCapture diag;
    Fixture other;
    acfg_tlv_hdl *const handle = other.slot;
    EXPECT_EQ(c.call(other), ACFG_E_BUSY);
    EXPECT_EQ(other.slot, handle);  // neither consumed nor replaced
    EXPECT_EQ(other.tree->elems->next, nullptr);
    EXPECT_EQ(other.text(), "");
    EXPECT_EQ(diag.err(), std::string("acfg: ") + c.operation +
                              " refused (ACFG_E_BUSY): another thread is rendering a command "
                              "tree, and the command-line library's rendering state serves one "
                              "rendering at a time per process\n");
  }

  released.count_down();
  rendering.join();
  EXPECT_EQ(holder_status, ACFG_OK);
  EXPECT_EQ(holder.text(), "hostname turn\n");
  Fixture after;  // the turn is free again
  EXPECT_EQ(acfg_elem_tlv_add_indent(after.tree, 1, &after.slot, 0), ACFG_OK);
}

// Two threads rendering at once, each on its own tree: every rendering is done or
// refused, and every text that was added is the one rendered for that tree.
TEST(RenderTurn, TwoThreadsRenderingAtOnceNeverMixTheirTexts) {
  DiagCapture diag;
  auto render_often = [](const char *command, unsigned *done, bool *all_sound) {
    for (int i = 0; i < 2000; ++i) {
      Fixture f;
      cli_tx_cmd_add(cli_rx_tx_get(f.slot), 0, command);
      const uint32_t status = acfg_elem_tlv_add_indent(f.tree, 1, &f.slot, 0);
      const std::string expected = std::string("hostname turn\n") + command + "\n";
      if (status == ACFG_OK && f.text() == expected)
        ++*done;
      else if (status != ACFG_E_BUSY || f.text() != "")
        *all_sound = false;
    }
  };
  unsigned first_done = 0, second_done = 0;
  bool first_sound = true, second_sound = true;
  std::thread first(render_often, "vlan 10", &first_done, &first_sound);
  std::thread second(render_often, "vlan 20", &second_done, &second_sound);
  first.join();
  second.join();
  EXPECT_TRUE(first_sound);
  EXPECT_TRUE(second_sound);
  EXPECT_GT(first_done + second_done, 0u);
}

}  // namespace
}  // namespace acfg_test
