#include "render.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/cli.h"
#include "util/address.h"

namespace acfgctl {
std::optional<std::string> render_message(std::span<const uint8_t> message) {
  if (message.size() < CLI_MSG_HDR_LEN || message.size() > CLI_MSG_MAX) return std::nullopt;
  uint32_t length;
  std::memcpy(&length, message.data() + offsetof(cli_msg_hdr, length), sizeof length);
  if (length != message.size()) return std::nullopt;

  // The renderer reads a received message: a receive header, then the message, both
  // magic words localised by adding their own address. malloc gives the alignment the
  // renderer's records need.
  std::unique_ptr<uint8_t, decltype(&std::free)> copy(
      static_cast<uint8_t *>(std::malloc(CLI_RX_HDR_LEN + message.size())), std::free);
  if (!copy) return std::nullopt;
  auto *rx = reinterpret_cast<cli_rx_hdr *>(copy.get());
  std::memset(rx, 0, CLI_RX_HDR_LEN);
  rx->magic = acfg::address(rx) + CLI_MAGIC;
  uint8_t *body = copy.get() + CLI_RX_HDR_LEN;
  std::memcpy(body, message.data(), message.size());
  uintptr_t magic;
  std::memcpy(&magic, body + offsetof(cli_msg_hdr, magic), sizeof magic);
  magic += acfg::address(body);
  std::memcpy(body + offsetof(cli_msg_hdr, magic), &magic, sizeof magic);

  int result = cli_show_run_opt_cr(rx, 0);
  cli_sr_cmds_cleanup();
  if (result != 0 || cli_out_str == nullptr) return std::nullopt;
  return std::string(cli_out_str->str, cli_out_str->len);
}

}  // namespace acfgctl
