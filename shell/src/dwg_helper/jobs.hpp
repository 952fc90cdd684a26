#pragma once
// The table of local DWG import jobs: job id -> cancel flag, shared by reference between the table
// and the running conversion so that either may outlive the other.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zunta::dwg {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// A cancel adds an entry for an unknown id only while the table holds fewer than this.
inline constexpr std::size_t kMaxCancelEntries = 64;

// 1 to 64 characters of A-Z, a-z, 0-9 and '-'.
bool valid_job_id(std::string_view id);

class Jobs {
 public:
  // Hash keyed per process, so the table's order means nothing and ids cannot be chosen to collide.
  struct SeededHash {
    std::uint64_t seed;
    std::size_t operator()(const std::string& text) const;
  };
  using Map = std::unordered_map<std::string, CancelFlag, SeededHash>;

  // Holds the lock. A holder that leaves by an exception marks the table unusable ("poisoned"),
  // as its map may be half-changed; every later lock() then fails.
  class Guard {
   public:
    explicit Guard(Jobs& jobs) : jobs_(&jobs), lock_(jobs.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Guard(Guard&&) = default;
    ~Guard() {
      if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) jobs_->poisoned_ = true;
    }
    Map& map() { return jobs_->flags_; }

   private:
    Jobs* jobs_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  Jobs();
  // nullopt when poisoned.
  std::optional<Guard> lock();

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  Map flags_;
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
