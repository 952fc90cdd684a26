#pragma once
// The framework's core command sets ("plugin:app|version" and the like), registered in a fixed
// order before any other plugin. A set answers only the commands the application uses; the rest of
// a granted set is refused as not found.
#include <memory>
#include <vector>

#include "framework/plugin.hpp"

namespace zunta::fw {

std::vector<std::unique_ptr<Plugin>> core_command_sets();

}  // namespace zunta::fw
