#include "plugins/process_plugin.hpp"

#include <unistd.h>
#include <linux/close_range.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/program_path.hpp"

extern char** environ;

namespace zunta::plugins {

namespace {

// Replaces this process with a fresh run of the program's file. Only returns on failure.
void run_again(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(program.c_str()));
  argv.push_back(nullptr);
  // Nothing this run opened (sockets, the display, pipes of the web engine) passes to the next;
  // standard input, output and error do.
  ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
  ::execve(program.c_str(), argv.data(), environ);
  std::fprintf(stderr, "restart failed: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
  std::fflush(stderr);
  std::_Exit(1);
}

class ProcessPlugin final : public fw::Plugin {
 public:
  std::string name() const override { return "process"; }
  fw::MaybeError initialize(fw::App& app) override {
    app_ = &app;
    return std::nullopt;
  }

  bool handle(std::string_view command, fw::Invoke& call) override {
    if (command != "restart") return false;
    const auto program = fw::program_path();
    if (!program) {
      call.resolver.reject("cannot restart: the program's own file is not known");
      return true;
    }
    // Commands arrive on the main thread, where the window may be closed.
    const std::string path = program->string();
    const std::vector<std::string> arguments = fw::program_arguments();
    if (!app_->host().close_window(call.window_label, [path, arguments] { run_again(path, arguments); })) {
      call.resolver.reject("cannot restart: the window is already gone");
      return true;
    }
    call.resolver.resolve(nullptr);
    return true;
  }

 private:
  fw::App* app_ = nullptr;
};

}  // namespace

std::unique_ptr<fw::Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace zunta::plugins
