#pragma once
#include "framework/context.hpp"

namespace zunta {

// Builds the application context from the embedded files: configuration, package information,
// default window icon, capability table and asset service.
fw::Context build_context(const fw::EmbeddedAssets& assets);

}  // namespace zunta
