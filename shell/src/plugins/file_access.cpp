/*
 * Keeps two lock-guarded sets of path strings, one for reading and one for writing, and applies
 * the save dialog's extension rule. A path matches only as the exact string that was granted, and
 * a read grant gives no right to write.
 */
#include "plugins/file_access.hpp"

#include <algorithm>

#include "framework/text.hpp"

namespace zunta::plugins {

void FileAccess::allow_read(const std::string& path) {
  std::lock_guard lock(mutex_);
  read_.insert(path);
}

void FileAccess::allow_write(const std::string& path) {
  std::lock_guard lock(mutex_);
  write_.insert(path);
}

bool FileAccess::may_read(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return read_.contains(path);
}

bool FileAccess::may_write(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return write_.contains(path);
}

namespace {

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  // Keeps the backward comparison from running past the start of text.
  if (suffix.size() > text.size()) return false;
  return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
    return fw::ascii_lower(a) == fw::ascii_lower(b);
  });
}

}  // namespace

std::string with_extension(const std::string& path, const std::vector<std::string>& extensions) {
  if (extensions.empty()) return path;
  for (const auto& ext : extensions) {
    if (ends_with_ignoring_case(path, "." + ext)) return path;
  }
  // With {png, jpg}, "a.JPG" was returned unchanged above, while "a.txt" becomes "a.txt.png".
  return path + "." + extensions.front();
}

}  // namespace zunta::plugins
