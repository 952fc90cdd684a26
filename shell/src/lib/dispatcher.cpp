/*
 * Finds a command by exact name in a constant table and runs its function before returning true;
 * an unknown name leaves the call untouched.
 */
#include "lib/dispatcher.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "dwg_helper/commands.hpp"
#include "mcp_relay/commands.hpp"

namespace zunta {

namespace {

using Command = void (*)(fw::Invoke&);

// The size is written by hand: an eighth entry needs a larger number, and a number too large would
// leave empty names with null functions.
constexpr std::array<std::pair<std::string_view, Command>, 7> kCommands = {{
    {"mcp_relay_start", &relay::mcp_relay_start},
    {"mcp_relay_stop", &relay::mcp_relay_stop},
    {"mcp_relay_stats", &relay::mcp_relay_stats},
    {"mcp_relay_respond", &relay::mcp_relay_respond},
    {"mcp_relay_set_tokens", &relay::mcp_relay_set_tokens},
    {"dwg_import_local", &dwg::dwg_import_local},
    {"dwg_import_cancel", &dwg::dwg_import_cancel},
}};

}  // namespace

bool invoke_handler(fw::Invoke& call) {
  for (const auto& [name, run] : kCommands) {
    if (call.command == name) {
      run(call);
      return true;
    }
  }
  return false;
}

}  // namespace zunta
