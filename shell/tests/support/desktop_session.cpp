/*
 * Runs child programs and a private X server for window tests, and collects what they print and
 * paint. Process turns a child's output into complete lines that its two line readers search;
 * nothing is read in the background, so output advances only during their calls. Xvfb supplies the
 * display name that the environment, close-request and screenshot helpers take. Both classes own
 * their child and end it in the destructor.
 */
#include "support/desktop_session.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Xlib's macros (None, Bool, Status) clash with other headers; keep it last.
#include <X11/Xlib.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zunta::testsupport {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The file actions run in the child, where they put one pipe end on the standard stream and close
// the end that the parent keeps. posix_spawnp looks argv[0] up in PATH when it has no slash, so
// argv must not be empty. A failed spawn leaves pid_ at -1, which started() reports.
Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool capture_stdout,
                 bool feed_stdin) {
  int out[2] = {-1, -1};
  int in[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture_stdout) {
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
  }
  if (feed_stdin) {
    if (pipe(in) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
  }
  std::vector<char*> args, envp;
  // The pointers borrow from argv and env, which outlive the call; both arrays must end with a
  // null pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (capture_stdout) {
    // While the parent held a copy of the write end, read() would not report the end of the output
    // after the child's exit.
    close(out[1]);
    out_ = out[0];
  }
  if (feed_stdin) {
    close(in[0]);
    in_ = in[1];
  }
}

void Process::send_line(const std::string& line) {
  ::signal(SIGPIPE, SIG_IGN);  // a child that has gone must not take the test with it
  const std::string text = line + "\n";
  // write() may take only part of the text, so the loop goes on from where it stopped. Without a
  // stdin pipe in_ is -1 and nothing is sent.
  for (std::size_t done = 0; in_ >= 0 && done < text.size();) {
    const ssize_t n = write(in_, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

Process::~Process() {
  // A child that wait() has already reaped must not be signalled: its process id may belong to
  // another process by now.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (in_ >= 0) close(in_);
}

// Does one poll and at most one read. A line split over two reads stays in buffer_ until its
// newline comes: "ab\ncd" adds "ab" to lines_ and keeps "cd". So 1 means that bytes came, not that
// a line is complete.
int Process::read_more(int timeout_ms) {
  if (out_ < 0) return -1;
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return 0;
  char chunk[4096];
  const ssize_t n = read(out_, chunk, sizeof chunk);
  if (n <= 0) return -1;
  buffer_.append(chunk, static_cast<std::size_t>(n));
  for (std::size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
    lines_.push_back(buffer_.substr(0, nl));
    buffer_.erase(0, nl + 1);
  }
  return 1;
}

std::optional<std::string> Process::line_starting(const std::string& prefix, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    for (; scanned_ < lines_.size(); ++scanned_) {
      // The match is stepped over as well, so the next call starts behind it. Lines passed on the
      // way are gone for this method: after "a 1" and "b 2", asking for "b " and then "a " does
      // not find "a 1", though lines_starting still does.
      if (lines_[scanned_].starts_with(prefix)) return lines_[scanned_++].substr(prefix.size());
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // The lines already read are searched before the deadline is checked, so even a zero timeout
    // finds them.
    if (left <= 0 || read_more(static_cast<int>(std::min<long long>(left, 1000))) < 0) return std::nullopt;
  }
}

std::vector<std::string> Process::lines_starting(const std::string& prefix) {
  // Once wait() has seen the exit, the rest of the pipe is drained. 200 ms of silence also ends
  // this, in case a grandchild still holds the pipe open.
  if (exited_) {
    while (read_more(200) > 0) {
    }
  }
  std::vector<std::string> out;
  for (const auto& line : lines_) {
    if (line.starts_with(prefix)) out.push_back(line.substr(prefix.size()));
  }
  return out;
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      // A child ended by a signal is reported as shells do it: SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // Inherited entries with an overridden name are dropped, so an override does not compete with
    // the old value. A name given twice in the overrides is still added twice.
    for (const auto& [k, v] : overrides) replaced = replaced || k == name;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [k, v] : overrides) env.push_back(k + "=" + v);
  return env;
}

Xvfb::Xvfb() {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // The server picks a free display number itself and writes it to this descriptor when it is
  // ready, so reading the number is also the wait for the start. The child inherits the descriptor
  // under the same number.
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> argv = {"Xvfb", "-displayfd", fd, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy closed, a server that fails to start ends the read below at once
  // instead of using up the 10 s poll.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    // SIGTERM, unlike SIGKILL, lets the server remove its lock file and socket.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

namespace {

// Searches depth first, a window before its children, for an exactly equal title; 0 means not
// found. The name and the child list are allocated by Xlib and must be released with XFree.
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

}  // namespace

bool request_close(const std::string& display_name, const std::string& title) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return false;
  Window window = 0;
  // 100 tries with 50 ms between them make up the 5 s.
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
    // With an empty event mask the message goes to the client that created the window. That
    // program decides how to react, so a true result means the request was sent, not that the
    // window has closed.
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

int screenshot(const std::string& display, const std::string& png_path) {
  // Without the time chunks, two shots of the same screen are the same file.
  run_shell("xwd -root -silent -display " + display + " | convert xwd:- -define png:exclude-chunk=date,time png:" + png_path);
  // When convert prints no number atoi gives 0, so a failed shot counts as unpainted.
  return std::atoi(run_shell("convert " + png_path + " -format %k info:").c_str());
}

int painted_screenshot(const std::string& display, const std::filesystem::path& png_path, std::chrono::milliseconds within) {
  std::filesystem::create_directories(png_path.parent_path());
  // A picture left from an earlier run must not pass for a new shot if taking one fails.
  std::filesystem::remove(png_path);
  const auto end = std::chrono::steady_clock::now() + within;
  std::string previous;
  for (;;) {
    const int colours = screenshot(display, png_path.string());
    std::string current = read_text(png_path);
    // At least two shots are needed, as the first has nothing to match: colour counts of 2, 40 and
    // 40 end at the third if the last two files are identical. At the deadline the count is
    // returned whatever it is, so callers have to compare it with kPaintedColours.
    if ((colours > kPaintedColours && current == previous) || std::chrono::steady_clock::now() >= end) return colours;
    previous = std::move(current);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

std::vector<std::string> desktop_environment(const std::string& display, const std::filesystem::path& home,
                                             const std::filesystem::path& script,
                                             const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::pair<std::string, std::string>> vars = {{"DISPLAY", display},
                                                           {"HOME", home.string()},
                                                           {"XDG_DATA_HOME", (home / "data").string()},
                                                           {"XDG_CACHE_HOME", (home / "cache").string()},
                                                           {"XDG_CONFIG_HOME", (home / "config").string()},
                                                           {"ZUNTA_TEST_SCRIPT", script.string()}};
  vars.insert(vars.end(), extra.begin(), extra.end());
  return environment_with(vars);
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_probe(const std::filesystem::path& script, const std::string& kit, const std::string& setup_json,
                 const std::string& probe) {
  // The setup is pasted in as a JavaScript expression, so it must be one complete JSON value. It
  // stands before the probe, which can then read it from its first statement. The temporary stream
  // closes at the end of this statement, so the file is complete on return.
  std::ofstream(script) << kit << "\nglobalThis.__zuntaProbe = " << setup_json << ";\n" << probe;
}

}  // namespace zunta::testsupport
