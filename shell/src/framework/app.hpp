#pragma once
// The builder collects managed state, the command handler, the set-up hook and plugins; run()
// builds the application from a context and starts the host's event loop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/context.hpp"
#include "framework/error.hpp"
#include "framework/host.hpp"
#include "framework/invoke.hpp"
#include "framework/plugin.hpp"
#include "framework/resources.hpp"
#include "framework/state.hpp"

namespace zunta::fw {

// Returns false when it does not know the command (the call is then refused as not found).
using InvokeHandler = std::function<bool(Invoke&)>;
using SetupHook = std::function<MaybeError(App&)>;

class App {
 public:
  App(Context context, StateRegistry states, InvokeHandler handler, SetupHook setup, Host& host);

  const Context& context() const { return context_; }
  Host& host() { return host_; }
  ResourceTable& resources() { return resources_; }

  // Initialises the plugin and adds its commands. The error reads
  // "failed to initialize plugin `<name>`: <error>".
  MaybeError plugin(std::unique_ptr<Plugin> plugin);

  // The one checkpoint every page call passes: capability check, then routing.
  void handle_call(IpcCall call);

  // Steps of the start-up road, in order; each returns the error that makes it fatal.
  MaybeError build(std::vector<std::unique_ptr<Plugin>> plugins);  // loop, core sets, plugins
  MaybeError setup();                                              // windows, assets, hook

 private:
  Plugin* find_plugin(std::string_view name) const;

  Context context_;
  StateRegistry states_;
  InvokeHandler invoke_handler_;
  SetupHook setup_hook_;
  Host& host_;
  ResourceTable resources_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

class Builder {
 public:
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    states_.manage(std::move(value));
    return *this;
  }
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);
  Builder& plugin(std::unique_ptr<Plugin> plugin);

  // Builds the application and runs the event loop; never returns. Failures are fatal (code 101).
  [[noreturn]] void run(Context context, Host& host);

 private:
  StateRegistry states_;
  InvokeHandler invoke_handler_ = [](Invoke&) { return false; };
  SetupHook setup_hook_ = [](App&) -> MaybeError { return std::nullopt; };
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

// Runs `build` on a new thread with an 8 MiB stack and waits for it. A thread that cannot be
// created is fatal; a build that fails on its thread writes one line and ends the process (101).
Context build_context_on_thread(const std::function<Context()>& build);

}  // namespace zunta::fw
