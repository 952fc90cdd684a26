#pragma once
#include <string_view>

namespace zunta::fw {

inline constexpr int kFatalExitCode = 101;

// Writes `message` and a line end to standard error and ends the process with code 101.
[[noreturn]] void fatal(std::string_view message);

// `context` + ": " + `error`, then as fatal().
[[noreturn]] void fatal(std::string_view context, std::string_view error);

}  // namespace zunta::fw
