#pragma once
#include <memory>

#include "framework/plugin.hpp"

namespace zunta::testing {

// A text that would break a bridge splicing data into script source; channel_burst sends it.
inline constexpr const char* kHostileText = "\"');</script>\\u2028\u2028\u2029${x}`\\\n\t\xF0\x9F\x98\x80";

// Commands that exist only in test builds ("plugin:zunta-test|…").
std::unique_ptr<fw::Plugin> make_test_plugin();

}  // namespace zunta::testing
