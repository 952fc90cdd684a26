#pragma once
#include "framework/invoke.hpp"

namespace zunta {

// The shell's own commands. Returns false for a name it does not know.
bool invoke_handler(fw::Invoke& call);

}  // namespace zunta
