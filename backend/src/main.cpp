// zunta-backend --settings <file> [serve | migrate | publish-terms <version> <sha256>]
#include <iostream>
#include <string>
#include <vector>

#include "app.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string settings_path;
  std::vector<std::string> command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The option may stand anywhere, and a repeated one wins over the earlier. As the last
    // argument, without a value, it falls through to the command words.
    if (args[i] == "--settings" && i + 1 < args.size()) {
      settings_path = args[++i];
    } else {
      command.push_back(args[i]);
    }
  }
  if (settings_path.empty()) {
    std::cerr << "usage: zunta-backend --settings <file> [serve | migrate | publish-terms <version> <sha256>]\n";
    return 2;
  }
  zunta::backend::Settings settings;
  // A settings failure exits with 2, the same status as bad usage.
  try {
    settings = zunta::backend::load_settings(settings_path);
  } catch (const std::exception& e) {
    std::cerr << "zunta-backend: " << e.what() << std::endl;
    return 2;
  }
  // No command means serve, and words after "serve" are ignored, whereas the other two commands
  // run only with their exact number of words.
  if (command.empty() || command[0] == "serve") return zunta::backend::serve(settings);
  if (command[0] == "migrate" && command.size() == 1) return zunta::backend::migrate_only(settings);
  if (command[0] == "publish-terms" && command.size() == 3) {
    return zunta::backend::publish_terms(settings, command[1], command[2]);
  }
  std::cerr << "zunta-backend: unknown command\n";
  return 2;
}
