/*
 * Reads the executable's path and the command line from /proc once and keeps them for the life of
 * the process. Both getters trigger the read themselves, so an early save_program_path call merely
 * fixes the moment.
 */
#include "framework/program_path.hpp"

#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace zunta::fw {

namespace {

struct Saved {
  std::once_flag once;
  std::optional<std::filesystem::path> path;
  std::vector<std::string> arguments;
};

Saved& saved() {
  static Saved instance;
  return instance;
}

}  // namespace

void save_program_path() {
  Saved& s = saved();
  std::call_once(s.once, [&s] {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // On failure the path stays empty and is not tried again.
    if (!error && path.is_absolute()) s.path = std::move(path);
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
      // Arguments are NUL-terminated: "app\0\0-v\0" gives "app", "" and "-v", keeping the empty
      // one.
      const auto end = all.find('\0', start);
      s.arguments.push_back(all.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  });
}

std::optional<std::filesystem::path> program_path() {
  save_program_path();
  return saved().path;
}

const std::vector<std::string>& program_arguments() {
  save_program_path();
  return saved().arguments;
}

}  // namespace zunta::fw
