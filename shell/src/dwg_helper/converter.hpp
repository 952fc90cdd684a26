#pragma once
// The conversion step of a local DWG import. The converter is a separate program expected beside
// ours; this build locates it but never starts it, so every conversion answers `unavailable` with
// the reason.
#include <filesystem>
#include <string>

#include "dwg_helper/jobs.hpp"
#include "framework/invoke.hpp"

namespace zunta::dwg {

inline constexpr const char* kConverterName = "zunta-dwg-helper";

// Why the converter beside `program` (the running program's path) cannot be used.
std::string converter_unavailable_reason(const std::filesystem::path& program);

// Never fails: the reply frame for these bytes. The bytes and the flag are not read.
fw::Bytes run_local_converter(const fw::Bytes& bytes, const CancelFlag& cancelled);

}  // namespace zunta::dwg
