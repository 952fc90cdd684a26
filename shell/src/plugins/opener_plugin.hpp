#pragma once
#include <memory>

#include "framework/plugin.hpp"

namespace zunta::plugins {

// "plugin:opener|open_url" ({url}) within the grant's scope, and the page script that hands
// clicks on external links to it.
std::unique_ptr<fw::Plugin> make_opener_plugin();

}  // namespace zunta::plugins
