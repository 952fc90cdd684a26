#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/host.hpp"
#include "framework/plugin.hpp"

namespace zunta {

// Additions that only test builds make: an extra plugin after the platform ones, scripts injected
// into the page, where the page's test messages go, and stand-ins for dialogs and the opener.
struct TestHooks {
  std::function<std::vector<std::unique_ptr<fw::Plugin>>()> plugins;
  std::vector<std::string> scripts;
  std::function<void(const std::string&)> on_message;
  std::shared_ptr<fw::DialogBackend> dialogs;
  std::shared_ptr<fw::UrlOpener> url_opener;
};

// Starts the program; returns only through the process ending.
[[noreturn]] void run();
[[noreturn]] void run_with(TestHooks hooks);

}  // namespace zunta
