// gen_acl: writes the capability table as C++ source.
//
//   gen_acl --settings build.json --name release_table --out table.cpp
//           --manifests a.json b.json ... --capabilities main.json ...
//
// Exits 1 with a message on stderr for any data error; the output is then left untouched.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "resolve.hpp"

namespace {

namespace fs = std::filesystem;
namespace gen = zunta::acl::gen;
using nlohmann::json;

// Plain result of parse_args. The first three are single values, where an empty string means the
// option was not given; the two lists keep the files in command-line order.
struct Args {
  std::string settings, name, out;
  std::vector<std::string> manifests, capabilities;
};

// Walks the arguments once. `list` points at the vector that bare arguments currently go to, so
// one list option can take many files and may be repeated.
Args parse_args(int argc, char** argv) {
  Args a;
  std::vector<std::string>* list = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw gen::Error("missing value after " + arg);
      // A single-value option also ends the open list. In `--manifests a.json --name t b.json`,
      // b.json is rejected as unexpected instead of being added to the manifests.
      list = nullptr;
      return argv[++i];
    };
    if (arg == "--settings") {
      a.settings = value();
    } else if (arg == "--name") {
      a.name = value();
    } else if (arg == "--out") {
      a.out = value();
    } else if (arg == "--manifests") {
      list = &a.manifests;
    } else if (arg == "--capabilities") {
      list = &a.capabilities;
    } else if (list != nullptr && !arg.starts_with("--")) {
      list->push_back(arg);
    } else {
      throw gen::Error("unexpected argument '" + arg + "'");
    }
  }
  // Manifests may be absent here; a capability that names a permission then fails in gen::resolve
  // with an unknown owner.
  if (a.settings.empty() || a.name.empty() || a.out.empty() || a.capabilities.empty()) {
    throw gen::Error(
        "usage: gen_acl --settings FILE --name FUNCTION --out FILE --manifests FILE... --capabilities FILE...");
  }
  return a;
}

json read_json(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw gen::Error(path + ": cannot open");
  try {
    // The parser's own exception knows nothing of the file, so it is rethrown as gen::Error with
    // the path in front.
    return json::parse(in);
  } catch (const json::exception& e) {
    throw gen::Error(path + ": " + e.what());
  }
}

// Write-then-rename so a failed or interrupted run never leaves half a table behind.
void write_file(const std::string& path, const std::string& text) {
  const fs::path target(path);
  // A bare file name has no parent path, so there is no directory to create.
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  const fs::path tmp = target.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing here brings out late write errors, such as a full disk, while the old target is
    // still in place.
    if (!out.flush()) throw gen::Error(tmp.string() + ": cannot write");
  }
  // The inner block has closed the stream by now, so the complete file is what gets renamed.
  fs::rename(tmp, target);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Args args = parse_args(argc, argv);
    const json settings_doc = read_json(args.settings);
    if (!settings_doc.is_object()) throw gen::Error(args.settings + ": settings must be a JSON object");
    const gen::Settings settings = gen::settings_from_json(settings_doc);

    std::vector<gen::Manifest> manifests;
    for (const auto& path : args.manifests) {
      manifests.push_back(gen::parse_manifest(read_json(path), settings, path));
    }
    std::vector<gen::Capability> capabilities;
    for (const auto& path : args.capabilities) {
      capabilities.push_back(gen::parse_capability(read_json(path), settings, path));
    }

    // Resolving and emitting finish before write_file is entered, so an error in either leaves the
    // output file alone.
    write_file(args.out, gen::emit_table(gen::resolve(manifests, capabilities), args.name));
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "gen_acl: error: " << e.what() << '\n';
    return 1;
  }
}
