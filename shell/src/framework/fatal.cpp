#include "framework/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zunta::fw {

void fatal(std::string_view message) {
  std::string line(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit: worker threads may still run, and static destructors must not race them.
  std::_Exit(kFatalExitCode);
}

void fatal(std::string_view context, std::string_view error) {
  std::string message(context);
  message += ": ";
  message += error;
  fatal(message);
}

}  // namespace zunta::fw
