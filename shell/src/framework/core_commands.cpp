/*
 * Builds the framework's own command sets as plugins and answers the few commands they implement.
 * CoreSet supplies the name, the App pointer and a handle that refuses every command; AppSet and
 * ResourcesSet override handle for theirs. initialize must run before handle in those two, because
 * they reach the configuration and the resources through app_.
 */
#include "framework/core_commands.hpp"

#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "framework/args.hpp"

namespace zunta::fw {

inline constexpr std::string_view kFrameworkVersion = "0.1.0";

namespace {

class CoreSet : public Plugin {
 public:
  explicit CoreSet(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  MaybeError initialize(App& app) override {
    // Only the address is kept, so the App must outlive the set.
    app_ = &app;
    return std::nullopt;
  }
  bool handle(std::string_view, Invoke&) override { return false; }

 protected:
  App* app_ = nullptr;

 private:
  std::string name_;
};

class AppSet : public CoreSet {
 public:
  AppSet() : CoreSet("app") {}
  bool handle(std::string_view command, Invoke& call) override {
    const Config& config = app_->context().config;
    if (command == "version") {
      call.resolver.resolve(config.version);
    } else if (command == "name") {
      call.resolver.resolve(config.product_name);
    } else if (command == "identifier") {
      call.resolver.resolve(config.identifier);
    } else if (command == "framework_version") {
      call.resolver.resolve(std::string(kFrameworkVersion));
    } else {
      return false;
    }
    // Reached only after one of the branches has answered; an unknown command returned false with
    // the resolver untouched.
    return true;
  }
};

// Releases what the page held by id (an offered update): `{ rid }` → null.
class ResourcesSet : public CoreSet {
 public:
  ResourcesSet() : CoreSet("resources") {}
  bool handle(std::string_view command, Invoke& call) override {
    if (command != "close") return false;
    Args args(call);
    std::uint32_t rid = 0;
    if (!args.get("rid", rid)) {
      // A missing or unusable rid is rejected with the text Args prepared, and close is never
      // tried.
      call.resolver.reject(args.error());
    } else if (!app_->resources().close(call.window_label, rid)) {
      call.resolver.reject("resource id " + std::to_string(rid) + " is invalid");
    } else {
      call.resolver.resolve(nullptr);
    }
    // True even after a rejection, as it means the command was known, not that it succeeded.
    return true;
  }
};

}  // namespace

std::vector<std::unique_ptr<Plugin>> core_command_sets() {
  std::vector<std::unique_ptr<Plugin>> sets;
  // These sets answer nothing themselves but still occupy their names and places in the order.
  for (const char* name : {"path", "event", "window", "webview"}) sets.push_back(std::make_unique<CoreSet>(name));
  sets.push_back(std::make_unique<AppSet>());
  sets.push_back(std::make_unique<ResourcesSet>());
  for (const char* name : {"image", "menu"}) sets.push_back(std::make_unique<CoreSet>(name));
  return sets;
}

}  // namespace zunta::fw
