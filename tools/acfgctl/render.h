// Command messages that services leave for the requester to render, turned into
// configuration text by the command-line library, as the configuration manager does.
#ifndef ACFGCTL_RENDER_H
#define ACFGCTL_RENDER_H

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace acfgctl {

// The show-running text of a command message, or nothing when the message is not one the
// library can render: shorter than a message header, longer than any message, with a
// length word that is not its size, or refused by the renderer. The message came from
// another process, so its length word is checked before the renderer may follow it.
std::optional<std::string> render_message(std::span<const uint8_t> message);

using MessageRenderer = std::function<std::optional<std::string>(std::span<const uint8_t>)>;

}  // namespace acfgctl

#endif
