// JSON that comes from outside the server. Its nesting is bounded before anything recursive sees
// it (the JSON writer, PostgreSQL's JSON parser), so a small request of brackets cannot exhaust a
// stack. Every front that reads outside JSON goes through here, with the `maxJsonDepth` setting.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zunta::backend::json_input {

// How deeply arrays and objects nest in `text` (0 for a scalar), counting brackets outside
// strings; the count stops as soon as it passes `limit`. Text that is not JSON gets some count
// too (array literals such as {a,{b}} nest the same way); a parser still refuses what is invalid.
std::size_t nesting_depth(std::string_view text, std::size_t limit);

inline bool within_depth(std::string_view text, std::size_t max_depth) {
  return nesting_depth(text, max_depth) <= max_depth;
}

enum class Fault { none, invalid, too_deep };

struct Parsed {
  nlohmann::json value;  // discarded unless `fault` is none
  Fault fault = Fault::none;
};

// Parses outside JSON text, refusing nesting deeper than `max_depth` before parsing.
Parsed parse(std::string_view text, std::size_t max_depth);

// The refusal's words, naming the bound.
std::string too_deep_message(std::size_t max_depth);

}  // namespace zunta::backend::json_input
