#pragma once
// "plugin:updater|check" and "plugin:updater|download_and_install": the update manifest from the
// configured endpoint, and the offered package downloaded, checked against the configured minisign
// key and put in place of the program's file. Wire forms in framework/CONTEXT.md.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/plugin.hpp"

namespace zunta::plugins {

struct UpdaterOptions {
  std::string extra_ca_file;  // test builds only
  std::filesystem::path program;  // the file an update replaces; empty: the program's own (tests set it)
  std::chrono::milliseconds check_timeout{30'000};
  std::chrono::milliseconds connect_timeout{30'000};
  std::chrono::milliseconds idle_timeout{60'000};
};

std::unique_ptr<fw::Plugin> make_updater_plugin(UpdaterOptions options);

}  // namespace zunta::plugins
