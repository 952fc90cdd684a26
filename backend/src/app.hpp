// Start-up and wiring: settings, database check, migrations, pools, schema, the two ports.
#pragma once

#include <string>

#include "core/settings.hpp"

namespace zunta::backend {

// Serves until SIGINT or SIGTERM. Returns the process exit code; failures to start are printed
// as one clear line on stderr.
int serve(const Settings& settings);

// Applies the migrations and returns.
int migrate_only(const Settings& settings);

// Publishes a terms version (the operator's way; no request role may).
int publish_terms(const Settings& settings, const std::string& version, const std::string& content_sha256);

}  // namespace zunta::backend
