#pragma once
// The platform plugins that the set-up hook registers, in this order: updater, process, dialog,
// file system, URL opener.
#include <memory>
#include <vector>

#include "framework/plugin.hpp"

namespace zunta::plugins {

std::vector<std::unique_ptr<fw::Plugin>> platform_plugins();

}  // namespace zunta::plugins
