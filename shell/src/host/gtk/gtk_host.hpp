#pragma once
// The windowing host on GTK 3 + WebKitGTK. This folder is the only place that includes their
// headers; everything above it sees fw::Host.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/context.hpp"
#include "framework/host.hpp"

namespace zunta::host {

struct GtkHostOptions {
  std::string data_dir;   // web storage (IndexedDB, localStorage) persists here
  std::string cache_dir;
  fw::Icon icon;
  // Test builds only: scripts injected at document end in the application's origin, and a
  // message handler `window.webkit.messageHandlers.zuntaTest` whose messages arrive as JSON text.
  std::vector<std::string> test_scripts;
  std::function<void(const std::string&)> on_test_message;
  // Test builds only: stand-ins for the file dialogs and the address opener.
  std::shared_ptr<fw::DialogBackend> dialogs;
  std::shared_ptr<fw::UrlOpener> url_opener;
};

std::unique_ptr<fw::Host> make_gtk_host(GtkHostOptions options);

}  // namespace zunta::host
