#include "core/json_input.hpp"

#include <gtest/gtest.h>

namespace zunta::backend {
namespace {

TEST(JsonInput, CountsNestingOutsideStrings) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"42", 0},
      {"[]", 1},
      {R"({"a":[1,{"b":[]}],"c":{}})", 4},
      {R"(["[[[", "{{{"])", 1},           // brackets inside strings do not nest
      {R"(["\"[[[", "\\", [[]]])", 3},    // escaped quotes and backslashes end no string early
      {"{a,{b,{c}}}", 3},                 // PostgreSQL array literals nest the same way
      {"]]][[", 2},                       // stray closers never go below zero
  };
  for (const auto& [text, depth] : cases) EXPECT_EQ(json_input::nesting_depth(text, 100), depth) << text;
}

TEST(JsonInput, RefusesDeepNestingAtTheBoundWithoutParsing) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_EQ(json_input::parse(nested(64), 64).fault, json_input::Fault::none);
  EXPECT_EQ(json_input::parse(nested(65), 64).fault, json_input::Fault::too_deep);
  // A request-sized run of brackets stops the count just past the bound.
  const std::string hostile(70'000, '[');
  EXPECT_EQ(json_input::nesting_depth(hostile, 64), 65u);
  EXPECT_EQ(json_input::parse(hostile, 64).fault, json_input::Fault::too_deep);
  EXPECT_EQ(json_input::parse("{\"a\":", 64).fault, json_input::Fault::invalid);
  EXPECT_EQ(json_input::parse("\xff", 64).fault, json_input::Fault::invalid);
}

}  // namespace
}  // namespace zunta::backend
