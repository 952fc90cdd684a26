#pragma once
// Reading a command's JSON arguments into typed values. A failure is reported as text in the
// framework's words, so the command body never runs on bad input:
//   missing top-level key:  command <name> missing required key <key>
//   wrong type or range:    invalid args `<key>` for command `<name>`: <reason>
// where <reason> says what was found and what was expected ("invalid value: integer `70000`,
// expected u16", "missing field `port`").
#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/invoke.hpp"

namespace zunta::fw {

using json = nlohmann::json;

// What a value is, as the reasons name it: "integer `5`", "string \"x\"", "sequence", "map" …
std::string describe_found(const json& value);
std::string invalid_type(const json& value, std::string_view expected);

template <std::unsigned_integral T>
constexpr std::string_view unsigned_name() {
  if constexpr (sizeof(T) == 1) return "u8";
  if constexpr (sizeof(T) == 2) return "u16";
  if constexpr (sizeof(T) == 4) return "u32";
  return "u64";
}

// A machine-word unsigned value; errors name it "usize".
struct Usize {
  std::uint64_t value = 0;
};

// Each conversion answers "" on success, else the reason.
std::string from_arg(const json& value, std::string& out);
std::string from_arg(const json& value, bool& out);
std::string from_arg(const json& value, std::pair<std::string, std::string>& out);
std::string from_arg(const json& value, Usize& out);

template <std::unsigned_integral T>
std::string from_arg(const json& value, T& out) {
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    const auto n = value.get<std::uint64_t>();
    if (n > std::numeric_limits<T>::max()) {
      return "invalid value: integer `" + std::to_string(n) + "`, expected " + std::string(unsigned_name<T>());
    }
    out = static_cast<T>(n);
    return {};
  }
  if (value.is_number_integer()) {
    return "invalid value: integer `" + std::to_string(value.get<std::int64_t>()) + "`, expected " +
           std::string(unsigned_name<T>());
  }
  return invalid_type(value, unsigned_name<T>());
}

template <class T>
std::string from_arg(const json& value, std::vector<T>& out) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<T> items;
  items.reserve(value.size());
  for (const auto& element : value) {
    T item{};
    if (auto reason = from_arg(element, item); !reason.empty()) return reason;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return {};
}

// For records: `value` must be an object ("struct <name>"), then each field is required.
inline std::string expect_record(const json& value, std::string_view name) {
  return value.is_object() ? std::string() : invalid_type(value, "struct " + std::string(name));
}

template <class T>
std::string field(const json& record, const char* name, T& out) {
  const auto it = record.find(name);
  if (it == record.end()) return std::string("missing field `") + name + "`";
  return from_arg(*it, out);
}

class Args {
 public:
  explicit Args(const Invoke& call) : call_(call) {}

  // Reads a required argument; false (with error() set) when it is missing or unusable.
  template <class T>
  bool get(std::string_view key, T& out) {
    const json* value = find(key);
    if (!value) return false;
    if (auto reason = from_arg(*value, out); !reason.empty()) return fail(key, reason);
    return true;
  }

  // Reads an optional argument: absent or null leaves `out` as it is.
  template <class T>
  bool get_optional(std::string_view key, T& out) {
    const json* args = call_.json();
    if (!args || !args->is_object()) return true;
    const auto it = args->find(key);
    if (it == args->end() || it->is_null()) return true;
    if (auto reason = from_arg(*it, out); !reason.empty()) return fail(key, reason);
    return true;
  }

  // A page Channel passed under `key`.
  bool channel(std::string_view key, std::optional<Channel>& out);

  const std::string& error() const { return error_; }

 private:
  const json* find(std::string_view key);
  bool fail(std::string_view key, std::string_view reason);

  const Invoke& call_;
  std::string error_;
};

}  // namespace zunta::fw
