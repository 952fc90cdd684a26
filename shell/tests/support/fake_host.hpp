#pragma once
// A windowing host without windows for tests of the framework and the plugins: it records what it
// was asked and runs posted work at once.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/host.hpp"

namespace zunta::testsupport {

class FakeHost final : public fw::Host {
 public:
  fw::MaybeError loop_error;
  fw::MaybeError window_error;
  std::vector<fw::WindowSpec> windows;
  const fw::AssetService* assets = nullptr;
  std::function<void(fw::IpcCall)> on_call;

  std::string app_origin() const override { return "zunta://localhost"; }
  fw::MaybeError create_event_loop() override { return loop_error; }
  void set_asset_service(const fw::AssetService* a) override { assets = a; }
  void set_ipc_handler(std::function<void(fw::IpcCall)> f) override { on_call = std::move(f); }
  fw::MaybeError create_window(const fw::WindowSpec& spec) override {
    if (window_error) return window_error;
    windows.push_back(spec);
    return std::nullopt;
  }
  void add_page_script(const std::string&) override {}
  fw::DialogBackend& dialogs() override { std::abort(); }
  fw::UrlOpener& url_opener() override { std::abort(); }
  void post(std::function<void()> fn) override { fn(); }
  // Windows closed by a command, with what was to run after the loop.
  std::vector<std::pair<std::string, std::function<void()>>> closed;
  bool close_window(const std::string& label, std::function<void()> then) override {
    closed.emplace_back(label, std::move(then));
    return label == "main";
  }
  [[noreturn]] void run(std::function<void()> on_ready) override {
    on_ready();
    std::_Exit(0);
  }
};

}  // namespace zunta::testsupport
