#pragma once
// The paths the user picked in a file dialog during this run: the only files the page may read
// (picked to open) or write (picked to save). Shared by the dialog and file-system plugins.
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zunta::plugins {

class FileAccess {
 public:
  void allow_read(const std::string& path);
  void allow_write(const std::string& path);
  bool may_read(const std::string& path) const;
  bool may_write(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> read_;
  std::set<std::string> write_;
};

// The save rule shared with the page: the first extension is appended unless the path already
// ends with "." and one of them (compared without regard to case). No extensions: as typed.
std::string with_extension(const std::string& path, const std::vector<std::string>& extensions);

}  // namespace zunta::plugins
