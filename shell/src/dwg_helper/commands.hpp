#pragma once
#include <cstddef>

#include "framework/invoke.hpp"

namespace zunta::dwg {

// Larger drawings are answered with a `limit_input` frame instead of being converted.
inline constexpr std::size_t kMaxInputBytes = 134'217'728;

// Task: reads the drawing (raw body) and its job id (header x-zunta-job), converts on the
// blocking pool and answers the reply frame as raw bytes.
void dwg_import_local(fw::Invoke& call);

// Inline: marks the job `job` cancelled and answers null.
void dwg_import_cancel(fw::Invoke& call);

}  // namespace zunta::dwg
