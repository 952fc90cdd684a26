#pragma once
// Driving the real program in a window: an X server of our own, child processes with their
// standard output, closing a window as a window manager does, and screenshots. Used by the desktop
// test and the start-up benchmark.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zunta::testsupport {

class Process {
 public:
  // With `feed_stdin`, the child reads its standard input from send_line().
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool capture_stdout,
          bool feed_stdin = false);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  // The rest of the next stdout line that begins with `prefix` (waiting for it).
  std::optional<std::string> line_starting(const std::string& prefix, std::chrono::milliseconds timeout);
  // The rest of every stdout line read so far that begins with `prefix`; after the process has
  // ended, its whole output.
  std::vector<std::string> lines_starting(const std::string& prefix);
  // The exit code, or nullopt when the process is still running after `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  // One line to the child's standard input (only with `feed_stdin`).
  void send_line(const std::string& line);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  bool exited_ = false;
  std::string buffer_;
  std::vector<std::string> lines_;  // every complete line read
  std::size_t scanned_ = 0;         // lines that line_starting has looked at

  // 1: read something; 0: nothing within the time; -1: the output has ended.
  int read_more(int timeout_ms);
};

// This process's environment with some variables replaced or added.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& overrides);

// The environment of the program under test on `display`, with a home of its own below `home` and
// `script` as its test script, plus `extra` variables.
std::vector<std::string> desktop_environment(const std::string& display, const std::filesystem::path& home,
                                             const std::filesystem::path& script,
                                             const std::vector<std::pair<std::string, std::string>>& extra = {});

// A whole text file ("" when it cannot be read).
std::string read_text(const std::filesystem::path& path);

// Writes a test script: the probe kit, the probe's setup as `globalThis.__zuntaProbe`, the probe.
void write_probe(const std::filesystem::path& script, const std::string& kit, const std::string& setup_json,
                 const std::string& probe);

// An X server of our own; display() is empty when it did not start.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Sends WM_DELETE_WINDOW to the top-level window titled `title`, as a window manager does when the
// user clicks the close button. False when no such window appeared within 5 s.
bool request_close(const std::string& display, const std::string& title);

// Standard output of a shell command.
std::string run_shell(const std::string& command);

// Saves the whole screen as PNG and answers how many distinct colours it holds.
int screenshot(const std::string& display, const std::string& png_path);

// An unpainted screen holds the window's background and the root's black.
inline constexpr int kPaintedColours = 8;

// The screen follows the page a few frames behind: shoots until two painted shots agree or
// `within` has passed, and answers the last shot's colour count.
int painted_screenshot(const std::string& display, const std::filesystem::path& png_path, std::chrono::milliseconds within);

}  // namespace zunta::testsupport
