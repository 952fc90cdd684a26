/*
 * Bounds bracket nesting with one pass over the raw text, then hands what passes to a parser that
 * reports bad input through its result.
 */
#include "core/json_input.hpp"

namespace zunta::backend::json_input {

std::size_t nesting_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character, a quote included
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          // With limit 2, "[[[[" returns 3 at the third bracket and leaves the rest unread.
          if (deepest > limit) return deepest;
        }
        break;
      case ']':
      case '}':
        // A stray closing bracket is ignored; the unsigned count would otherwise wrap round to a
        // huge depth.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

Parsed parse(std::string_view text, std::size_t max_depth) {
  Parsed out;
  if (!within_depth(text, max_depth)) {
    out.value = nlohmann::json::value_t::discarded;
    out.fault = Fault::too_deep;
    return out;
  }
  // The last argument turns exceptions off: bad text comes back as a discarded value.
  out.value = nlohmann::json::parse(text, nullptr, false);
  if (out.value.is_discarded()) out.fault = Fault::invalid;
  return out;
}

std::string too_deep_message(std::size_t max_depth) {
  return "JSON nested more than " + std::to_string(max_depth) + " levels deep is not accepted";
}

}  // namespace zunta::backend::json_input
