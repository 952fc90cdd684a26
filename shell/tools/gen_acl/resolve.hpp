// Capability table resolution: permission manifests + capabilities -> flat grants.
// Shared by the gen_acl tool and the unit tests; no file access here.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zunta::acl::gen {

// Owner of the application's own commands; its permission ids are written bare.
inline constexpr std::string_view kAppOwner = "__app-acl__";

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Permission {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  std::vector<std::string> scope_urls;  // URL patterns allowed to the permission's commands
};

struct Manifest {
  std::string owner;
  std::map<std::string, Permission> permissions;
  std::map<std::string, std::vector<std::string>> sets;  // set id -> member ids
};

struct CapabilityEntry {
  std::string identifier;
  std::vector<std::string> scope_urls;
};

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;  // label patterns, '*' glob
  std::vector<CapabilityEntry> permissions;
};

struct Grant {
  std::string command;  // full key as the page sends it
  std::string window;
  bool local_only = true;
  std::vector<std::string> allowed_urls;  // sorted, unique

  bool operator==(const Grant&) const = default;
};

// Sorted by (command, window).
using Grants = std::vector<Grant>;

// Values for "${name}" placeholders in scope URLs.
using Settings = std::map<std::string, std::string, std::less<>>;

// Reads the string values of a settings object (other value types are skipped).
Settings settings_from_json(const nlohmann::json& settings);

// Replaces every "${name}"; a missing name, an unterminated placeholder or a value holding '*'
// (it would widen the glob) is an error.
std::string substitute(std::string_view text, const Settings& settings);

// `where` names the source in error messages.
Manifest parse_manifest(const nlohmann::json& doc, const Settings& settings, std::string_view where);
Capability parse_capability(const nlohmann::json& doc, const Settings& settings, std::string_view where);

// The key a command of `owner` is called with: bare for the application, "plugin:<name>|<command>"
// otherwise, where <name> drops a leading "core:".
std::string command_key(std::string_view owner, std::string_view command);

// Expands every capability's permissions (sets recursively) into grants. A command denied by any
// permission of any capability is granted to nobody. Unknown owners or ids, sets that contain
// themselves and duplicate owners or capability ids are errors.
Grants resolve(const std::vector<Manifest>& manifests, const std::vector<Capability>& capabilities);

// C++ source defining `const zunta::acl::Table& <function>()` over `grants`.
std::string emit_table(const Grants& grants, std::string_view function);

}  // namespace zunta::acl::gen
