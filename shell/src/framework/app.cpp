/*
 * Assembles the application and routes the page's calls to native code. Builder gathers the parts
 * and run turns them into an App, whose build step creates the event loop and registers the
 * plugins before the IPC handler is installed. The setup step, passed to the host's loop as a
 * callback, then creates the windows and runs the hook. Each incoming call goes through
 * handle_call, which checks the grant, decodes the body and picks a plugin or the general handler.
 */
#include "framework/app.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "framework/core_commands.hpp"
#include "framework/fatal.hpp"

namespace zunta::fw {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

void reply_error(const std::shared_ptr<ReplySink>& sink, std::string_view message) {
  if (sink) sink->send(error_response(message));
}

// A prefix test, so parameters such as "; charset=utf-8" are accepted. Any other type makes the
// body raw bytes.
bool is_json(std::string_view content_type) {
  return content_type.starts_with("application/json");
}

}  // namespace

App::App(Context context, StateRegistry states, InvokeHandler handler, SetupHook setup, Host& host)
    : context_(std::move(context)),
      states_(std::move(states)),
      invoke_handler_(std::move(handler)),
      setup_hook_(std::move(setup)),
      host_(host) {}

MaybeError App::plugin(std::unique_ptr<Plugin> plugin) {
  const std::string name = plugin->name();
  if (auto err = plugin->initialize(*this)) {
    return "failed to initialize plugin `" + name + "`: " + *err;
  }
  // Added only after it has initialised, so find_plugin cannot route a call to a plugin that
  // failed.
  plugins_.push_back(std::move(plugin));
  return std::nullopt;
}

Plugin* App::find_plugin(std::string_view name) const {
  // With duplicate names the plugin registered first wins, which puts the core sets ahead of those
  // passed to build.
  for (const auto& p : plugins_) {
    if (p->name() == name) return p.get();
  }
  return nullptr;
}

MaybeError App::build(std::vector<std::unique_ptr<Plugin>> plugins) {
  if (auto err = host_.create_event_loop()) return err;
  // No application menu is configured. Core sets come first, in their fixed order; channels need
  // no registration of their own.
  for (auto& set : core_command_sets()) {
    if (auto err = plugin(std::move(set))) return err;
  }
  for (auto& p : plugins) {
    if (auto err = plugin(std::move(p))) return err;
  }
  host_.set_ipc_handler([this](IpcCall call) { handle_call(std::move(call)); });
  return std::nullopt;
}

MaybeError App::setup() {
  for (const auto& window : context_.config.windows) {
    if (auto err = host_.create_window(window)) return err;
  }
  host_.set_asset_service(context_.assets.get());
  if (auto err = setup_hook_(*this)) return "error encountered during setup hook: " + *err;
  return std::nullopt;
}

// The grant is resolved before the body is parsed or a handler looked up, so a caller without one
// gets the same wording for known and unknown commands. Without an ACL table in the context every
// command is refused.
void App::handle_call(IpcCall call) {
  const std::string& command = call.command;
  const acl::Caller caller{call.window_label, call.origin};
  const acl::Grant* grant = context_.acl ? acl::resolve(*context_.acl, command, caller, host_.app_origin()) : nullptr;
  if (!grant) {
    reply_error(call.reply, acl::not_allowed_message(command));
    return;
  }

  InvokeBody body;
  if (is_json(call.content_type)) {
    // An empty JSON body counts as an empty object, so handlers that look for keys report a
    // missing key and not a parse error.
    if (call.body.empty()) {
      body = nlohmann::json::object();
    } else {
      // The last argument turns exceptions off, and bad input comes back as a discarded value.
      auto parsed = nlohmann::json::parse(call.body.begin(), call.body.end(), nullptr, false);
      if (parsed.is_discarded()) {
        reply_error(call.reply, "invalid JSON arguments for command " + command);
        return;
      }
      body = std::move(parsed);
    }
  } else {
    body = std::move(call.body);
  }

  // Body and headers have been moved out of call, but command still refers to its string, which
  // the routing and the rejection below read.
  Invoke invoke{command, call.window_label, std::move(body), std::move(call.headers),
                InvokeResolver(command, call.reply), call.webview, &states_, grant};
  bool handled = false;
  if (std::string_view(command).starts_with(kPluginPrefix)) {
    // For "plugin:app|version" the rest is "app|version" and bar is 3, so plugin "app" gets
    // command "version". Without a bar the call stays unhandled and is rejected as not found.
    const std::string_view rest = std::string_view(command).substr(kPluginPrefix.size());
    const auto bar = rest.find('|');
    if (bar != std::string_view::npos) {
      if (Plugin* p = find_plugin(rest.substr(0, bar))) handled = p->handle(rest.substr(bar + 1), invoke);
    }
  } else {
    handled = invoke_handler_(invoke);
  }
  if (!handled) invoke.resolver.reject("Command " + command + " not found");
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  invoke_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_hook_ = std::move(hook);
  return *this;
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

void Builder::run(Context context, Host& host) {
  // The application lives until the process ends; the loop never returns.
  auto* app = new App(std::move(context), std::move(states_), std::move(invoke_handler_),
                      std::move(setup_hook_), host);
  if (auto err = app->build(std::move(plugins_))) fatal("error while running application", *err);
  host.run([app] {
    if (auto err = app->setup()) fatal("Failed to setup app", *err);
  });
  std::abort();  // unreachable: the host's loop ends the process
}

namespace {

// Lives on the waiting thread's stack, which works because that thread joins before it returns. An
// empty result after the join means the build threw.
struct ContextJob {
  const std::function<Context()>* build;
  std::optional<Context> result;
};

void* context_thread_main(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  // An exception leaving a thread's start function would terminate the process before the waiting
  // thread could report it.
  try {
    job->result = (*job->build)();
  } catch (...) {
    // Reported by the waiting thread; nothing else is written.
  }
  return nullptr;
}

}  // namespace

Context build_context_on_thread(const std::function<Context()>& build) {
  constexpr std::size_t kStack = 8u * 1024u * 1024u;
  ContextJob job{&build, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, &context_thread_main, &job);
  pthread_attr_destroy(&attr);
  // pthread functions return the error number and do not set errno, hence strerror(rc).
  if (rc != 0) fatal("unable to create thread with 8MiB stack", std::strerror(rc));
  pthread_setname_np(thread, "gen-context");
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::fputs("the generated application context failed during creation\n", stderr);
    std::fflush(stderr);
    std::_Exit(kFatalExitCode);
  }
  return std::move(*job.result);
}

}  // namespace zunta::fw
