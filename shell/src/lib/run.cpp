/*
 * Puts the program together and hands control to the framework's run loop. Shared state, the
 * command handler and the setup step are registered on the builder first, then the context is
 * built and the host made from it. The hooks reach both the setup step and the host, and an empty
 * hook leaves the normal value in place.
 */
#include "lib/run.hpp"

#include <cstdlib>
#include <memory>
#include <string>

#include "dwg_helper/jobs.hpp"
#include "framework/app.hpp"
#include "framework/assets.hpp"
#include "framework/program_path.hpp"
#include "host/gtk/gtk_host.hpp"
#include "lib/build_config.hpp"
#include "lib/context.hpp"
#include "lib/dispatcher.hpp"
#include "mcp_relay/relay_state.hpp"
#include "plugins/platform.hpp"

namespace zunta {

namespace {

// An empty variable counts as unset. With HOME=/home/u and no XDG_DATA_HOME, the data directory is
// /home/u/.local/share/ followed by the identifier.
std::string user_dir(const char* xdg_var, const char* fallback) {
  std::string base;
  if (const char* xdg = std::getenv(xdg_var); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/" + fallback;
  } else {
    base = "/tmp";
  }
  return base + "/" + std::string(build::kIdentifier);
}

// Stops at the first plugin that reports an error and returns that error, so later plugins are not
// added.
fw::MaybeError setup_app(fw::App& app, const TestHooks& hooks) {
  for (auto& plugin : plugins::platform_plugins({.updater_ca_file = hooks.updater_ca_file})) {
    if (auto err = app.plugin(std::move(plugin))) return err;
  }
  if (hooks.plugins) {
    for (auto& plugin : hooks.plugins()) {
      if (auto err = app.plugin(std::move(plugin))) return err;
    }
  }
  return std::nullopt;
}

}  // namespace

void run() { run_with({}); }

void run_with(TestHooks hooks) {
  fw::save_program_path();
  fw::Builder builder;
  builder.manage(std::make_shared<dwg::Jobs>());
  builder.manage(std::make_shared<relay::McpRelay>());
  builder.invoke_handler(&invoke_handler);
  // The hooks are captured by copy because they are read again below, after this lambda is made.
  builder.setup([hooks](fw::App& app) { return setup_app(app, hooks); });

  const fw::EmbeddedAssets& assets = fw::embedded_assets();
  fw::Context context = fw::build_context_on_thread([&assets] { return build_context(assets); });
  // Overrides must come before the context is moved into run().
  if (!hooks.updater_endpoint.empty()) context.config.updater_endpoint = hooks.updater_endpoint;
  if (!hooks.updater_pubkey.empty()) context.config.updater_pubkey = hooks.updater_pubkey;
  if (!hooks.version.empty()) context.config.version = hooks.version;

  static std::unique_ptr<fw::Host> host = host::make_gtk_host({
      .data_dir = user_dir("XDG_DATA_HOME", ".local/share"),
      .cache_dir = user_dir("XDG_CACHE_HOME", ".cache"),
      .icon = context.default_icon,
      .test_scripts = hooks.scripts,
      .on_test_message = hooks.on_message,
      .dialogs = hooks.dialogs,
      .url_opener = hooks.url_opener,
  });
  builder.run(std::move(context), *host);
}

}  // namespace zunta
