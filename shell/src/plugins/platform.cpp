#include "plugins/platform.hpp"

#include <string>

#include "plugins/dialog_plugin.hpp"
#include "plugins/file_access.hpp"
#include "plugins/fs_plugin.hpp"
#include "plugins/opener_plugin.hpp"

namespace zunta::plugins {

namespace {

// The update flow's plugins are not wired yet: their granted commands answer "not found".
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
  auto access = std::make_shared<FileAccess>();
  std::vector<std::unique_ptr<fw::Plugin>> out;
  out.push_back(std::make_unique<PendingPlugin>("updater"));
  out.push_back(std::make_unique<PendingPlugin>("process"));
  out.push_back(make_dialog_plugin(access));
  out.push_back(make_fs_plugin(access));
  out.push_back(make_opener_plugin());
  return out;
}

}  // namespace zunta::plugins
