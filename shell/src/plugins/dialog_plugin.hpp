#pragma once
#include <memory>

#include "framework/plugin.hpp"
#include "plugins/file_access.hpp"

namespace zunta::plugins {

// "plugin:dialog|open" and "plugin:dialog|save": native dialogs; what the user picks becomes
// readable (open) or writable (save) for the file-system plugin.
std::unique_ptr<fw::Plugin> make_dialog_plugin(std::shared_ptr<FileAccess> access);

}  // namespace zunta::plugins
