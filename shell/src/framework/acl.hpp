// Capability check for page-to-native commands.
//
// Every command the page sends passes `resolve` before it reaches a handler. The table is generated
// at build time from shell/acl (see acl/acl.cmake); the caller's window label and origin come from
// the calling web view and the request, never from the page's arguments.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zunta::acl {

struct Grant {
  std::string_view command;  // "dwg_import_local", "plugin:app|version"
  std::string_view window;   // label pattern, '*' glob
  bool local_only;           // always true: remote content is never granted anything
  std::span<const std::string_view> allowed_urls;  // URL patterns, '*' glob; empty = none
};

// Sorted by command for binary search; a command may appear once per window pattern.
struct Table {
  std::span<const Grant> grants;
};

struct Caller {
  std::string_view window_label;
  std::string_view origin;
};

// The grant that lets `caller` run `command`, or nullptr. Only the application's own origin
// (`app_origin`, e.g. "zunta://localhost") is ever granted anything.
const Grant* resolve(const Table& table, std::string_view command, const Caller& caller,
                     std::string_view app_origin);

// Error text the page receives for a refused command.
std::string not_allowed_message(std::string_view command);

// Whole-string match where '*' stands for any run of characters (also none) and every other
// character only for itself.
bool glob_match(std::string_view pattern, std::string_view text);

// The table linked into this binary: the release table, or the testing one in test builds.
const Table& table();

// Both variants by name (the testing table is linked only into test builds).
const Table& release_table();
const Table& testing_table();

}  // namespace zunta::acl
