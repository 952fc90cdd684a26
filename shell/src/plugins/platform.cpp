#include "plugins/platform.hpp"

#include <string>

namespace zunta::plugins {

namespace {

// A plugin whose commands are not wired yet: its granted commands answer "not found".
class PendingPlugin final : public fw::Plugin {
 public:
  explicit PendingPlugin(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  fw::MaybeError initialize(fw::App&) override { return std::nullopt; }
  bool handle(std::string_view, fw::Invoke&) override { return false; }

 private:
  std::string name_;
};

}  // namespace

std::vector<std::unique_ptr<fw::Plugin>> platform_plugins() {
  std::vector<std::unique_ptr<fw::Plugin>> out;
  for (const char* name : {"updater", "process", "dialog", "fs", "opener"}) {
    out.push_back(std::make_unique<PendingPlugin>(name));
  }
  return out;
}

}  // namespace zunta::plugins
