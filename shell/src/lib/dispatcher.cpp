#include "lib/dispatcher.hpp"

#include <string_view>

#include "dwg_helper/commands.hpp"
#include "mcp_relay/commands.hpp"

namespace zunta {

bool invoke_handler(fw::Invoke& call) {
  const std::string_view name = call.command;
  // Names are told apart by length first; any other length is unknown without comparing.
  switch (name.size()) {
    case 14:
      if (name == "mcp_relay_stop") return relay::mcp_relay_stop(call), true;
      break;
    case 15:
      if (name == "mcp_relay_start") return relay::mcp_relay_start(call), true;
      if (name == "mcp_relay_stats") return relay::mcp_relay_stats(call), true;
      break;
    case 16:
      if (name == "dwg_import_local") return dwg::dwg_import_local(call), true;
      break;
    case 17:
      if (name == "dwg_import_cancel") return dwg::dwg_import_cancel(call), true;
      if (name == "mcp_relay_respond") return relay::mcp_relay_respond(call), true;
      break;
    case 20:
      if (name == "mcp_relay_set_tokens") return relay::mcp_relay_set_tokens(call), true;
      break;
    default:
      break;
  }
  return false;
}

}  // namespace zunta
