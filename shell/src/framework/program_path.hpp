#pragma once
// The running program's own file and arguments, saved once at start-up: the update replaces that
// file and the restart runs it again, and the DWG bridge looks for its converter beside it. Read
// later, /proc/self/exe would name a file that an update has already replaced (" (deleted)").
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zunta::fw {

// Reads /proc/self/exe and /proc/self/cmdline once; run() calls it before anything else (a program
// without run(), such as a unit test, saves them at the first question).
void save_program_path();

// nullopt when the path could not be read.
std::optional<std::filesystem::path> program_path();

// The arguments the program was started with, argv[0] included.
const std::vector<std::string>& program_arguments();

}  // namespace zunta::fw
