#pragma once
// Semantic versions (MAJOR.MINOR.PATCH, optional "-pre.release" and "+build"): an update is
// offered only when its version is strictly newer than the running program's.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zunta::updater {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // empty for a release; identifiers in order
};

// nullopt for anything that is not a semantic version ("v" in front is allowed).
std::optional<Version> parse_version(std::string_view text);

// Build metadata never counts; a pre-release is lower than its release.
std::strong_ordering compare(const Version& a, const Version& b);

}  // namespace zunta::updater
