// Starts the real test build under Xvfb, lets the injected probe exercise the page from the inside,
// takes a screenshot, closes the window the way a window manager does, and starts it again to find
// what the page stored.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_plugin.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool capture_stdout) {
    int out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture_stdout) {
      if (pipe(out) != 0) throw std::runtime_error("pipe");
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, out[0]);
    }
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (capture_stdout) {
      close(out[1]);
      out_ = out[0];
    }
  }
  ~Process() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  bool started() const { return pid_ > 0; }

  // The rest of the first stdout line that begins with `prefix`.
  std::optional<std::string> line_starting(const std::string& prefix, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
      for (std::size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.starts_with(prefix)) return line.substr(prefix.size());
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // The exit code, or nullopt when the process is still running after `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [k, v] : overrides) replaced = replaced || k == name;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [k, v] : overrides) env.push_back(k + "=" + v);
  return env;
}

// An X server of our own; its display number comes back through -displayfd.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", fd, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

Window find_window(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool match = title == name;
    XFree(name);
    if (match) return window;
  }
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = find_window(display, children[i], title);
  if (children) XFree(children);
  return found;
}

// What a window manager sends when the user clicks the close button.
bool request_close(const std::string& display_name, const std::string& title) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return false;
  Window window = 0;
  for (int i = 0; i < 100 && !window; ++i) {
    window = find_window(display, DefaultRootWindow(display), title);
    if (!window) std::this_thread::sleep_for(50ms);
  }
  if (window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  }
  XCloseDisplay(display);
  return window != 0;
}

std::string run_shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    pclose(pipe);
  }
  return out;
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    home_ = fs::temp_directory_path() / ("zunta-desktop-" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    std::ifstream in(ZUNTA_PROBE_SCRIPT);
    std::ostringstream text;
    text << in.rdbuf();
    probe_ = text.str();
    ASSERT_FALSE(probe_.empty());
    std::mt19937_64 random(std::random_device{}());
    token_ = "token-" + std::to_string(random());
  }
  void TearDown() override { fs::remove_all(home_); }

  struct PhaseResult {
    nlohmann::json report;
    std::optional<int> exit_code;
    int screenshot_colours = 0;
  };

  // An unpainted screen holds the window's background and the root's black.
  static constexpr int kPaintedColours = 8;

  PhaseResult run_phase(int phase, const fs::path& screenshot = {}) {
    const fs::path script = home_ / ("probe-" + std::to_string(phase) + ".js");
    std::ofstream(script) << "globalThis.__zuntaProbe = " << nlohmann::json{{"phase", phase}, {"token", token_}}.dump()
                          << ";\n"
                          << probe_;
    Process program({ZUNTA_TEST_PROGRAM},
                    environment_with({{"DISPLAY", xvfb_.display()},
                                      {"HOME", home_.string()},
                                      {"XDG_DATA_HOME", (home_ / "data").string()},
                                      {"XDG_CACHE_HOME", (home_ / "cache").string()},
                                      {"XDG_CONFIG_HOME", (home_ / "config").string()},
                                      {"ZUNTA_TEST_SCRIPT", script.string()}}),
                    true);
    PhaseResult result;
    if (!program.started()) return result;
    if (auto line = program.line_starting("ZUNTA-TEST ", 120s)) {
      result.report = nlohmann::json::parse(*line, nullptr, false);
    }
    if (!screenshot.empty()) {
      // The first frame reaches the screen a little after the page is ready; wait for it.
      fs::create_directories(screenshot.parent_path());
      const auto end = Clock::now() + 20s;
      do {
        run_shell("xwd -root -silent -display " + xvfb_.display() + " | convert xwd:- png:" + screenshot.string());
        result.screenshot_colours = std::atoi(run_shell("convert " + screenshot.string() + " -format %k info:").c_str());
      } while (result.screenshot_colours <= kPaintedColours && Clock::now() < end);
    }
    if (request_close(xvfb_.display(), "Zunta")) result.exit_code = program.wait(30s);
    return result;
  }

  Xvfb xvfb_;
  fs::path home_;
  std::string probe_;
  std::string token_;
};

nlohmann::json value_of(const nlohmann::json& report, const char* name) {
  const auto results = report.value("results", nlohmann::json::object());
  const auto entry = results.value(name, nlohmann::json::object());
  EXPECT_TRUE(entry.value("ok", false)) << name << ": " << entry.dump();
  return entry.value("value", nlohmann::json::object());
}

TEST_F(DesktopTest, PageRunsFromEmbeddedFilesTalksToTheShellAndKeepsItsStorage) {
  const fs::path shot = fs::current_path() / "test-artifacts" / "desktop.png";
  fs::remove(shot);
  const PhaseResult first = run_phase(1, shot);
  const nlohmann::json& report = first.report;
  ASSERT_TRUE(report.is_object()) << "the probe never reported";

  EXPECT_EQ(value_of(report, "origin"), "zunta://localhost");
  EXPECT_EQ(value_of(report, "desktopFlag"), "ipc://localhost/");
  EXPECT_EQ(value_of(report, "policyEnforced"), true);
  EXPECT_EQ(value_of(report, "pageRuntime"), "App desktop");
  EXPECT_EQ(value_of(report, "pageVersion"), "1.2.4");
  EXPECT_EQ(value_of(report, "bridgeLoadedByPage"), true);
  EXPECT_EQ(value_of(report, "version"), "1.2.4");
  EXPECT_EQ(value_of(report, "notAllowed"), "Command plugin:window|set_title not allowed by ACL");
  const auto channel = value_of(report, "channel");
  EXPECT_EQ(channel["sent"], 300);
  EXPECT_EQ(channel["received"], 300);
  EXPECT_EQ(channel["inOrder"], true);
  EXPECT_EQ(channel["text"], zunta::testing::kHostileText);
  const auto raw = value_of(report, "rawBytes");
  EXPECT_EQ(raw["same"], true);
  EXPECT_EQ(raw["tail"], "job-7");
  EXPECT_EQ(value_of(report, "moduleWorker"), 42);
  EXPECT_EQ(value_of(report, "wasmStreaming"), 5);
  EXPECT_EQ(value_of(report, "storageWritten"), token_);
  EXPECT_EQ(first.exit_code, 0) << "closing the window ends the program with 0";

  EXPECT_GT(first.screenshot_colours, kPaintedColours) << "the screenshot shows the painted page: " << shot;

  const PhaseResult second = run_phase(2);
  ASSERT_TRUE(second.report.is_object()) << "the probe never reported after the restart";
  const auto kept = value_of(second.report, "storageKept");
  EXPECT_EQ(kept["indexedDB"], token_);
  EXPECT_EQ(kept["localStorage"], token_);
  EXPECT_EQ(kept["pagehide"], token_) << "the page's unload writes reach the disk";
  EXPECT_EQ(second.exit_code, 0);
}

}  // namespace
