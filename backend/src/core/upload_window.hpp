// The hourly limit of product image uploads: per account, the times of the uploads still inside the
// window. A limit of 0 takes every upload.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zunta::backend {

class UploadWindow {
 public:
  UploadWindow(int per_window, int window_seconds) : per_window_(per_window), window_seconds_(window_seconds) {}

  // Counts an upload at `now` when the account has room left in the window; false when it has none.
  bool take(const std::string& account, std::int64_t now);
  // Gives back an upload taken at `at` that was not stored after all.
  void give_back(const std::string& account, std::int64_t at);

 private:
  const int per_window_;
  const int window_seconds_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<std::int64_t>> times_;
};

}  // namespace zunta::backend
