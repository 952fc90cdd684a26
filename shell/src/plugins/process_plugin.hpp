#pragma once
#include <memory>

#include "framework/plugin.hpp"

namespace zunta::plugins {

// "plugin:process|restart" ({}) → null: closes the calling window the way its close button does
// (the page unloads and finishes its writes), and once the loop has ended runs the program's file
// saved at start-up again, with the same arguments and environment and without a shell.
std::unique_ptr<fw::Plugin> make_process_plugin();

}  // namespace zunta::plugins
