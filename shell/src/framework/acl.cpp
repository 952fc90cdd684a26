#include "framework/acl.hpp"

#include <algorithm>

namespace zunta::acl {

const Grant* resolve(const Table& table, std::string_view command, const Caller& caller,
                     std::string_view app_origin) {
  // Remote or opaque origins ("null", none at all) get nothing, whatever the table says.
  if (caller.origin.empty() || caller.origin != app_origin || caller.window_label.empty()) return nullptr;

  const auto range = std::ranges::equal_range(table.grants, command, {}, &Grant::command);
  for (const Grant& grant : range) {
    if (glob_match(grant.window, caller.window_label)) return &grant;
  }
  return nullptr;
}

std::string not_allowed_message(std::string_view command) {
  std::string out = "Command ";
  out.append(command).append(" not allowed by ACL");
  return out;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // Greedy with backtracking to the last '*': linear for the patterns we use, no recursion.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

const Table& table() {
#ifdef ZUNTA_ACL_TESTING_TABLE
  return testing_table();
#else
  return release_table();
#endif
}

}  // namespace zunta::acl
