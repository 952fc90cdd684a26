/*
 * Fills one fw::Context from build-time constants, the window icon bytes and the embedded assets,
 * and returns it by value, so the caller can still change fields before the application takes it.
 */
#include "lib/context.hpp"

#include <string>

#include "framework/text.hpp"
#include "lib/build_config.hpp"
#include "lib/window_icon.hpp"

namespace zunta {

fw::Context build_context(const fw::EmbeddedAssets& assets) {
  fw::Context context;
  fw::Config& config = context.config;
  config.product_name = build::kProductName;
  config.version = build::kVersion;
  config.identifier = build::kIdentifier;
  config.updater_endpoint = build::kUpdaterEndpoint;
  config.updater_pubkey = build::kUpdaterPubkey;
  config.windows.push_back(fw::WindowSpec{
      .label = "main",
      .title = std::string(build::kProductName),
      .url = "index.html",
      .width = 1440,
      .height = 900,
      .min_width = 1024,
      .min_height = 700,
  });

  // These fields are filled by position, so their order here has to follow the member order of the
  // package type.
  context.package = {std::string(build::kProductName), std::string(build::kVersion),
                     std::string(build::kProductName) + " — desktop shell", fw::ascii_lower(build::kProductName)};

  // The end of the copy comes from sizeof, which works only while kWindowIconRgba is a real array
  // and not a pointer.
  context.default_icon = {kWindowIconSize, kWindowIconSize,
                          std::vector<std::uint8_t>(kWindowIconRgba, kWindowIconRgba + sizeof kWindowIconRgba)};
  context.acl = &acl::table();
  context.assets = std::make_shared<fw::AssetService>(assets);
  return context;
}

}  // namespace zunta
