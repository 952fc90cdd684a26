#pragma once
// The table of local DWG import jobs: job id -> cancel flag, shared by reference between the table
// and the running conversion so that either may outlive the other.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/poisonable.hpp"

namespace zunta::dwg {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// A cancel adds an entry for an unknown id only while the table holds fewer than this.
inline constexpr std::size_t kMaxCancelEntries = 64;

// 1 to 64 characters of A-Z, a-z, 0-9 and '-'.
bool valid_job_id(std::string_view id);

// Hash keyed per process, so the table's order means nothing and ids cannot be chosen to collide.
struct SeededHash {
  std::uint64_t seed;
  std::size_t operator()(const std::string& text) const;
};
using JobMap = std::unordered_map<std::string, CancelFlag, SeededHash>;

// lock() gives nullopt once a holder has failed while changing the table.
class Jobs : public fw::Poisonable<JobMap> {
 public:
  Jobs();
};

// The cancel step: sets a known job's flag, or pre-registers an unknown valid id as cancelled
// while the table has room. Ill-formed ids and a poisoned table are ignored.
void cancel_job(std::string_view id, Jobs& jobs);

// Registers an import: an existing entry's flag is reused, else a new flag (false). nullopt when
// the table is poisoned.
std::optional<CancelFlag> register_job(const std::string& id, Jobs& jobs);

// Removes the id's entry; a poisoned table keeps it.
void remove_job(const std::string& id, Jobs& jobs);

}  // namespace zunta::dwg
