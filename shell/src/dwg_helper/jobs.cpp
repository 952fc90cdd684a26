/*
 * Keeps the job table through which a cancel request reaches a running import. Each function that
 * touches the map holds the lock meanwhile, and the flag itself is atomic, so a holder can read it
 * without the lock. A cancel that arrives before its import leaves a true flag, which register_job
 * then hands to that import.
 */
#include "dwg_helper/jobs.hpp"

#include <random>

namespace zunta::dwg {

bool valid_job_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::size_t SeededHash::operator()(const std::string& text) const {
  // FNV-1a from a per-process basis.
  std::uint64_t h = seed;
  // Unsigned, so that byte 0xE9 mixes in as 233 and is not sign-extended.
  for (const unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return static_cast<std::size_t>(h);
}

Jobs::Jobs() : Poisonable(0, SeededHash{std::random_device{}() ^ (std::uint64_t{std::random_device{}()} << 32)}) {}

void cancel_job(std::string_view id, Jobs& jobs) {
  if (!valid_job_id(id)) return;
  auto guard = jobs.lock();
  if (!guard) return;
  JobMap& map = **guard;
  if (auto it = map.find(std::string(id)); it != map.end()) {
    it->second->store(true);
  } else if (map.size() < kMaxCancelEntries) {
    map.emplace(std::string(id), std::make_shared<std::atomic<bool>>(true));
  }
}

std::optional<CancelFlag> register_job(const std::string& id, Jobs& jobs) {
  auto guard = jobs.lock();
  if (!guard) return std::nullopt;
  auto [it, inserted] = (*guard)->try_emplace(id, nullptr);
  if (inserted) it->second = std::make_shared<std::atomic<bool>>(false);
  return it->second;
}

void remove_job(const std::string& id, Jobs& jobs) {
  if (auto guard = jobs.lock()) (*guard)->erase(id);
}

}  // namespace zunta::dwg
