/*
 * Builds the list of platform plugins and wires up what they share.
 */
#include "plugins/platform.hpp"

#include <string>

#include "plugins/dialog_plugin.hpp"
#include "plugins/file_access.hpp"
#include "plugins/fs_plugin.hpp"
#include "plugins/opener_plugin.hpp"
#include "plugins/process_plugin.hpp"
#include "plugins/updater_plugin.hpp"

namespace zunta::plugins {

std::vector<std::unique_ptr<fw::Plugin>> platform_plugins(const PlatformOptions& options) {
  // One object for both the dialog and the file system plugin: with two, a path picked in a dialog
  // would be unknown to the file commands.
  auto access = std::make_shared<FileAccess>();
  std::vector<std::unique_ptr<fw::Plugin>> out;
  out.push_back(make_updater_plugin({.extra_ca_file = options.updater_ca_file}));
  out.push_back(make_process_plugin());
  out.push_back(make_dialog_plugin(access));
  out.push_back(make_fs_plugin(access));
  out.push_back(make_opener_plugin());
  return out;
}

}  // namespace zunta::plugins
