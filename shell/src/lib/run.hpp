#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/host.hpp"
#include "framework/plugin.hpp"

namespace zunta {

// Additions that only test builds make: an extra plugin after the platform ones, scripts injected
// into the page, where the page's test messages go, stand-ins for dialogs and the opener, and an
// update server of the test's own (its address, signing key and certificate authority) with the
// version the program reports. Empty fields change nothing.
struct TestHooks {
  std::function<std::vector<std::unique_ptr<fw::Plugin>>()> plugins;
  std::vector<std::string> scripts;
  std::function<void(const std::string&)> on_message;
  std::shared_ptr<fw::DialogBackend> dialogs;
  std::shared_ptr<fw::UrlOpener> url_opener;
  std::string updater_endpoint;
  std::string updater_pubkey;
  std::string updater_ca_file;  // PEM, trusted besides the system's authorities
  std::string version;
};

// Starts the program; returns only through the process ending.
[[noreturn]] void run();
[[noreturn]] void run_with(TestHooks hooks);

}  // namespace zunta
