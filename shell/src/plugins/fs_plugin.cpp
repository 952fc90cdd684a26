/*
 * Serves the page's read_file and write_file commands for paths granted in FileAccess. Each
 * command checks its input and the grant first, then spawns a coroutine that hands the blocking
 * file work to run_blocking and answers through the resolver. The two whole-file helpers report
 * failures as text and check no grants themselves, so that stays with their callers.
 */
#include "plugins/fs_plugin.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "framework/args.hpp"
#include "framework/runtime.hpp"
#include "framework/text.hpp"

namespace zunta::plugins {

// Reads in chunks of up to 64 KiB until read returns 0, so the size need not be known beforehand.
// An empty file gives empty bytes; nullopt means failure, with the reason in error and any partial
// data dropped.
std::optional<fw::Bytes> read_whole_file(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  fw::Bytes bytes;
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close, which may change errno.
      error = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

// Writes a temporary file in the target's directory and renames it over the target last, so a
// failure on the way leaves the old contents in place. The shared directory matters because rename
// cannot cross file systems. Returns an empty string on success, otherwise the error text.
std::string write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Created with 0666 so the kernel applies the umask: reading the umask would mean changing it,
  // which races with files other threads create.
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir + "." + name + ".zunta-" + std::to_string(random()) + std::to_string(random());
    // O_EXCL refuses a name that already exists, so no other file is overwritten. Only that clash
    // leads to another random name; other errors end the attempt.
    fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (fd < 0) return std::strerror(EEXIST);
  std::size_t done = 0;
  std::string error;
  // One write may take only part of the data: if 4 of 10 bytes go out, done becomes 4 and the next
  // call offers the other 6. Empty input skips the loop and still produces an empty file.
  while (done < bytes.size() && error.empty()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = std::strerror(errno);
    else done += static_cast<std::size_t>(n);
  }
  // Keep the permissions of the file being replaced; a new file keeps the usual ones.
  struct stat old {};
  if (error.empty() && ::stat(path.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) error = std::strerror(errno);
  // Flushed before the rename, so that the final name does not come to refer to data that has not
  // reached the disk.
  if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
  // Closes the descriptor even after a failure, but keeps the earlier error text.
  if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (error.empty() && ::rename(temp.c_str(), path.c_str()) != 0) error = std::strerror(errno);
  if (!error.empty()) ::unlink(temp.c_str());
  return error;
}

namespace {

class FsPlugin final : public fw::Plugin {
 public:
  explicit FsPlugin(std::shared_ptr<FileAccess> access) : access_(std::move(access)) {}
  std::string name() const override { return "fs"; }
  fw::MaybeError initialize(fw::App&) override { return std::nullopt; }

  bool handle(std::string_view command, fw::Invoke& call) override {
    if (command == "read_file") {
      read(call);
    } else if (command == "write_file") {
      write(call);
    } else {
      return false;
    }
    return true;
  }

 private:
  static std::string refused(const std::string& path) {
    return "forbidden path: " + path + " (only files chosen in a dialog can be used)";
  }

  void read(fw::Invoke& call) {
    fw::Args args(call);
    std::string path;
    if (!args.get("path", path)) return call.resolver.reject(args.error());
    if (!access_->may_read(path)) return call.resolver.reject(refused(path));
    // Path and resolver are passed as parameters because the coroutine frame keeps those, whereas
    // captures would die with the temporary lambda at the end of this statement.
    fw::runtime().spawn([](std::string path, fw::InvokeResolver resolver) -> fw::asio::awaitable<void> {
      auto work = [path] {
        std::string error;
        auto bytes = read_whole_file(path, error);
        return std::make_pair(std::move(bytes), std::move(error));
      };
      auto result = co_await fw::runtime().run_blocking(std::move(work));
      // An empty outer result carries no file error to report; an empty inner one comes with the
      // text from read_whole_file.
      if (!result) co_return resolver.reject("failed to read " + path);
      if (!result->first) co_return resolver.reject("failed to read " + path + ": " + result->second);
      resolver.resolve_bytes(std::move(*result->first));
    }(std::move(path), call.resolver));
  }

  void write(fw::Invoke& call) {
    fw::Bytes* body = call.bytes();
    if (!body) return call.resolver.reject("write_file takes the file's bytes as a raw body");
    const auto header = call.headers.get("path");
    // Decoded before the grant lookup, so "/tmp/a%20b" is checked as "/tmp/a b". A missing header
    // becomes an empty path and is rejected below.
    const std::string path = header ? fw::percent_decode(*header) : std::string();
    if (path.empty()) return call.resolver.reject("write_file needs the path header");
    if (!access_->may_write(path)) return call.resolver.reject(refused(path));
    // The bytes are moved out of the call here, after the last check that could still reject it.
    fw::runtime().spawn([](std::string path, fw::Bytes bytes, fw::InvokeResolver resolver) -> fw::asio::awaitable<void> {
      auto work = [path, bytes = std::move(bytes)] { return write_whole_file(path, bytes); };
      auto error = co_await fw::runtime().run_blocking(std::move(work));
      if (!error) co_return resolver.reject("failed to write " + path);
      if (!error->empty()) co_return resolver.reject("failed to write " + path + ": " + *error);
      resolver.resolve(nullptr);
    }(path, std::move(*body), call.resolver));
  }

  std::shared_ptr<FileAccess> access_;
};

}  // namespace

std::unique_ptr<fw::Plugin> make_fs_plugin(std::shared_ptr<FileAccess> access) {
  return std::make_unique<FsPlugin>(std::move(access));
}

}  // namespace zunta::plugins
