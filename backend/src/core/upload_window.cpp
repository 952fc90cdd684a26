/*
 * Keeps a sliding window of upload times per account under one mutex; with 3600 seconds, an upload
 * at 1000 stops counting at 4600.
 */
#include "core/upload_window.hpp"

#include <algorithm>

namespace zunta::backend {

bool UploadWindow::take(const std::string& account, std::int64_t now) {
  if (per_window_ <= 0) return true;
  std::lock_guard lock(mutex_);
  auto& times = times_[account];
  while (!times.empty() && times.front() <= now - window_seconds_) times.pop_front();
  if (static_cast<int>(times.size()) >= per_window_) return false;
  times.push_back(now);
  return true;
}

void UploadWindow::give_back(const std::string& account, std::int64_t at) {
  if (per_window_ <= 0) return;
  std::lock_guard lock(mutex_);
  auto& times = times_[account];
  // Removes one matching time, since several uploads may share the same second.
  if (const auto found = std::find(times.begin(), times.end(), at); found != times.end()) times.erase(found);
}

}  // namespace zunta::backend
