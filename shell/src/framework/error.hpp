#pragma once
// Errors travel as values inside the shell and become text at one boundary (the bridge answer or a
// fatal exit), so a plain message is all they carry.
#include <optional>
#include <string>

namespace zunta::fw {

// nullopt means success; otherwise the failure's message.
using MaybeError = std::optional<std::string>;

}  // namespace zunta::fw
