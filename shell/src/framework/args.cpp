/*
 * Turns the JSON arguments of a call into typed values and words the errors for those that do not
 * fit. Each from_arg overload returns an empty string on success or a reason on failure, and Args
 * adds the key and command name around such a reason. Args keeps the message in error_, which the
 * command handler can pass on when it rejects the call.
 */
#include "framework/args.hpp"

#include <sstream>

namespace zunta::fw {

std::string describe_found(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    // The JSON parser stores 5 as unsigned and -5 as signed, so both cases are needed.
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_float: {
      std::ostringstream text;
      // The stream's default precision is six significant digits: 3.14159265 reads as 3.14159, and
      // 2.0 as 2.
      text << value.get<double>();
      return "floating point `" + text.str() + "`";
    }
    case json::value_t::string:
      // dump adds the quotes and escapes; the replace handler keeps it from throwing on text that
      // is not UTF-8.
      return "string " + value.dump(-1, ' ', false, json::error_handler_t::replace);
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + describe_found(value) + ", expected " + std::string(expected);
}

std::string from_arg(const json& value, std::string& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  out = value.get<std::string>();
  return {};
}

std::string from_arg(const json& value, bool& out) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  out = value.get<bool>();
  return {};
}

std::string from_arg(const json& value, std::pair<std::string, std::string>& out) {
  if (!value.is_array()) return invalid_type(value, "a tuple of size 2");
  if (value.size() != 2) return "invalid length " + std::to_string(value.size()) + ", expected a tuple of size 2";
  // Filled aside so that out stays unchanged when the second element fails.
  std::pair<std::string, std::string> pair;
  if (auto reason = from_arg(value[0], pair.first); !reason.empty()) return reason;
  if (auto reason = from_arg(value[1], pair.second); !reason.empty()) return reason;
  out = std::move(pair);
  return {};
}

std::string from_arg(const json& value, Usize& out) {
  std::uint64_t n = 0;
  auto reason = from_arg(value, n);
  if (!reason.empty()) {
    // Searches from the end because invalid_type puts the expected type last, and a string passed
    // by the page may itself contain "u64".
    const auto at = reason.rfind("u64");
    if (at != std::string::npos) reason.replace(at, 3, "usize");
    return reason;
  }
  out.value = n;
  return {};
}

const json* Args::find(std::string_view key) {
  const json* args = call_.json();
  if (args && args->is_object()) {
    const auto it = args->find(key);
    // A key whose value is null counts as present, so it fails later as an invalid type. The
    // pointer leads into the call's own JSON and is valid only while that stays unchanged.
    if (it != args->end()) return &*it;
  }
  error_ = "command " + call_.command + " missing required key " + std::string(key);
  return nullptr;
}

bool Args::fail(std::string_view key, std::string_view reason) {
  error_ = "invalid args `" + std::string(key) + "` for command `" + call_.command + "`: " + std::string(reason);
  // Returns false so that callers can return its result directly.
  return false;
}

bool Args::channel(std::string_view key, std::optional<Channel>& out) {
  const json* value = find(key);
  if (!value) return false;
  out = call_.channel(*value);
  if (out) return true;
  // A string has the right type but the wrong content, hence "invalid value"; 42 gives "invalid
  // type: integer `42`, expected a channel reference".
  return fail(key, value->is_string()
                       ? "invalid value: " + describe_found(*value) + ", expected a channel reference"
                       : invalid_type(*value, "a channel reference"));
}

}  // namespace zunta::fw
