#pragma once
// The platform plugins that the set-up hook registers, in this order: updater, process, dialog,
// file system, URL opener.
#include <memory>
#include <string>
#include <vector>

#include "framework/plugin.hpp"

namespace zunta::plugins {

struct PlatformOptions {
  std::string updater_ca_file;  // test builds only: an extra certificate authority for updates
};

std::vector<std::unique_ptr<fw::Plugin>> platform_plugins(const PlatformOptions& options = {});

}  // namespace zunta::plugins
