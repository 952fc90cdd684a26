#pragma once
// The reply frame of a local DWG import: a 4-byte big-endian header length, the compact JSON
// header {status, code, message, report}, then the payload.
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>

#include "framework/invoke.hpp"

namespace zunta::dwg {

// Used when the header cannot be written (36 bytes).
inline constexpr std::string_view kFallbackHeader = R"({"status":"error","code":"internal"})";

fw::Bytes encode_reply(std::string_view status, std::string_view code, std::string_view message,
                       const std::optional<nlohmann::json>& report, std::span<const std::uint8_t> payload);

// Status "error", no report, no payload.
fw::Bytes error_reply(std::string_view code, std::string_view message);

}  // namespace zunta::dwg
