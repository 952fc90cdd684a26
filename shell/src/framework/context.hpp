#pragma once
// The application context: everything fixed at build time that the framework needs to open the
// window and serve the page. Built once at start-up and never changed afterwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/acl.hpp"
#include "framework/assets.hpp"
#include "framework/host.hpp"

namespace zunta::fw {

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string updater_endpoint;
  std::string updater_pubkey;
  std::vector<WindowSpec> windows;  // all created at start
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string description;
  std::string package_name;  // lower case
};

struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // 8 bits per channel
};

struct Context {
  Config config;
  PackageInfo package;
  Icon default_icon;
  const acl::Table* acl = nullptr;
  std::shared_ptr<const AssetService> assets;
};

}  // namespace zunta::fw
