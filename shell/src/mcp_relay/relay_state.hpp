#pragma once
// The slot of the local agent relay. Empty at start-up: no relay runs until the page starts one.
#include <mutex>

namespace zunta::relay {

struct McpRelay {
  std::mutex mutex;
  bool running = false;
};

}  // namespace zunta::relay
