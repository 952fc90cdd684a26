/*
 * Builds the length-prefixed frames that answer an import. error_reply is encode_reply with a
 * fixed status and neither report nor payload.
 */
#include "dwg_helper/reply.hpp"

#include <string>

namespace zunta::dwg {

fw::Bytes encode_reply(std::string_view status, std::string_view code, std::string_view message,
                       const std::optional<nlohmann::json>& report, std::span<const std::uint8_t> payload) {
  std::string header;
  header.reserve(128);
  try {
    // The ordered variant keeps keys in insertion order, where plain json would sort them.
    nlohmann::ordered_json object;
    object["status"] = status;
    object["code"] = code;
    object["message"] = message;
    object["report"] = report ? nlohmann::ordered_json(*report) : nlohmann::ordered_json(nullptr);
    header = object.dump();  // throws on text that is not UTF-8
  } catch (const nlohmann::json::exception&) {
    // The payload is still appended after the fallback header.
    header = kFallbackHeader;
  }
  const auto n = static_cast<std::uint32_t>(header.size());
  fw::Bytes frame;
  frame.reserve(4 + header.size() + payload.size());
  // Most significant byte first: the 36-byte fallback header gives 0, 0, 0, 36. The length covers
  // the header only, not the payload.
  frame.push_back(static_cast<std::uint8_t>(n >> 24));
  frame.push_back(static_cast<std::uint8_t>(n >> 16));
  frame.push_back(static_cast<std::uint8_t>(n >> 8));
  frame.push_back(static_cast<std::uint8_t>(n));
  frame.insert(frame.end(), header.begin(), header.end());
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

fw::Bytes error_reply(std::string_view code, std::string_view message) {
  return encode_reply("error", code, message, std::nullopt, {});
}

}  // namespace zunta::dwg
