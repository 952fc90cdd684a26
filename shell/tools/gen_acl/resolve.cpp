/*
 * Checks JSON manifests and capabilities, expands the permissions they name into flat grants, and
 * prints those grants as C++ source. Settings have to be read first, because both parsers fill
 * placeholders in scope URLs while they read. Names that cross from one document to another are
 * checked only in resolve, once all manifests are loaded. Allowed commands and denied commands are
 * gathered separately there and the denials applied at the end, so the order of capabilities does
 * not change the result. Problems with the data are thrown as Error, and nothing is kept between
 * calls.
 */
#include "resolve.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <utility>

namespace zunta::acl::gen {
namespace {

using nlohmann::json;

std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// Being noreturn lets callers use an iterator or value straight after a failed check without an
// else branch.
[[noreturn]] void fail(std::string_view where, const std::string& what) {
  throw Error(std::string(where) + ": " + what);
}

// Strict shapes: a misspelt key would otherwise silently grant or drop something.
void require_keys(const json& obj, std::initializer_list<std::string_view> allowed, std::string_view where,
                  std::string_view what) {
  if (!obj.is_object()) fail(where, std::string(what) + " must be a JSON object");
  for (const auto& [key, value] : obj.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      fail(where, "unknown key " + in_quotes(key) + " in " + std::string(what));
    }
  }
}

// Missing, wrongly typed and empty values share one message. The type test has to come before
// get_ref, which throws the JSON library's own exception on a mismatch.
std::string get_string(const json& obj, const char* key, std::string_view where, std::string_view what) {
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    fail(where, std::string(what) + " needs a non-empty string " + in_quotes(key));
  }
  return it->get<std::string>();
}

// A missing key gives an empty list, just like an empty array, so a caller that needs at least one
// entry must check for that itself. Order and duplicates are kept.
std::vector<std::string> get_strings(const json& obj, const char* key, std::string_view where,
                                     std::string_view what) {
  std::vector<std::string> out;
  const auto it = obj.find(key);
  if (it == obj.end()) return out;
  if (!it->is_array()) fail(where, std::string(what) + ": " + in_quotes(key) + " must be an array of strings");
  for (const auto& v : *it) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
      fail(where, std::string(what) + ": " + in_quotes(key) + " must hold non-empty strings");
    }
    out.push_back(v.get<std::string>());
  }
  return out;
}

void check_optional_string(const json& obj, const char* key, std::string_view where, std::string_view what) {
  const auto it = obj.find(key);
  if (it != obj.end() && !it->is_string()) fail(where, std::string(what) + ": " + in_quotes(key) + " must be a string");
}

// Accepts lowercase ASCII letters, digits and the characters in `extra`. Empty input fails, which
// lets valid_owner call front() and back() after this test.
bool all_of_chars(std::string_view s, std::string_view extra) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || extra.find(c) != std::string_view::npos;
  });
}

// Colons may only separate non-empty parts: "core:window" passes, while ":window", "core:" and
// "core::window" fail.
bool valid_owner(std::string_view s) {
  return all_of_chars(s, "_-:") && s.front() != ':' && s.back() != ':' && s.find("::") == std::string_view::npos;
}
// Ids hold no colon, so splitting a reference at its last colon always separates owner from id
// correctly.
bool valid_id(std::string_view s) { return all_of_chars(s, "_-"); }
// Neither commands nor owners can contain '|', so the separator that command_key writes stays
// unambiguous.
bool valid_command(std::string_view s) { return all_of_chars(s, "_"); }

// [{"url": pattern}, ...]
std::vector<std::string> parse_urls(const json& list, const Settings& settings, std::string_view where,
                                    const std::string& what) {
  if (!list.is_array()) fail(where, what + ": scope must be an array of {\"url\": ...}");
  std::vector<std::string> out;
  for (const auto& entry : list) {
    require_keys(entry, {"url"}, where, what + " scope entry");
    const std::string url = get_string(entry, "url", where, what + " scope entry");
    // substitute does not know which document it works for, so its error is caught and thrown
    // again with the source and the permission added.
    try {
      out.push_back(substitute(url, settings));
    } catch (const Error& e) {
      fail(where, what + ": " + e.what());
    }
  }
  return out;
}

struct Ref {
  std::string owner;
  std::string id;
  std::string text() const { return owner + ":" + id; }
};

// "owner:id" splits at the last colon ("core:app:default" -> core:app / default); a bare id
// belongs to `context_owner`.
Ref split_ref(std::string_view ref, std::string_view context_owner) {
  // "core:" gives an empty id and ":default" an empty owner; neither is rejected here, so the
  // caller or the later lookup has to do it.
  const auto colon = ref.rfind(':');
  if (colon == std::string_view::npos) return {std::string(context_owner), std::string(ref)};
  return {std::string(ref.substr(0, colon)), std::string(ref.substr(colon + 1))};
}

// One permission reached by expansion, with the manifest that defines it. The owner is needed
// because a set can pull in permissions of other owners, and each command key is built from the
// defining owner. Both pointers refer into the manifests given to Expander, which must outlive the
// leaf.
struct Leaf {
  const Manifest* manifest;
  const Permission* permission;
};

// Turns a reference into the permissions behind it. It indexes manifests by owner without copying
// them, so the vector must stay alive and unchanged while the expander is in use.
class Expander {
 public:
  explicit Expander(const std::vector<Manifest>& manifests) {
    std::map<std::string, std::string> prefixes;  // "core:window" and a plugin "window" would share keys
    for (const auto& m : manifests) {
      if (!owners_.emplace(m.owner, &m).second) throw Error("owner " + in_quotes(m.owner) + " is defined twice");
      // An empty command yields just the key prefix: "core:window" and "window" both give
      // "plugin:window|", so the second one fails to insert and is reported.
      const auto [it, fresh] = prefixes.emplace(command_key(m.owner, ""), m.owner);
      if (!fresh) {
        throw Error("owners " + in_quotes(it->second) + " and " + in_quotes(m.owner) + " share command keys");
      }
    }
  }

  // `context` describes where the reference came from, for error messages.
  void expand(const Ref& ref, const std::string& context, std::vector<Leaf>& out) {
    // Appends to `out` the permission itself, or for a set, the leaves of each member in
    // depth-first order. A permission reached by two paths is appended twice; resolve collects
    // into sets, so the repeat has no effect.
    const auto owner = owners_.find(ref.owner);
    if (owner == owners_.end()) {
      throw Error(context + ": unknown owner " + in_quotes(ref.owner) + " in permission " + in_quotes(ref.text()));
    }
    const Manifest& m = *owner->second;
    if (const auto p = m.permissions.find(ref.id); p != m.permissions.end()) {
      out.push_back({&m, &p->second});
      return;
    }
    const auto set = m.sets.find(ref.id);
    if (set == m.sets.end()) throw Error(context + ": unknown permission " + in_quotes(ref.text()));
    const std::string name = ref.text();
    // The stack holds only the sets now being expanded, so two sets may share a third without it
    // counting as a cycle. If x:a contains b and x:b contains a, the path reads "x:a -> x:b ->
    // x:a". Names carry the owner because different owners may use the same id.
    if (std::find(stack_.begin(), stack_.end(), name) != stack_.end()) {
      std::string path;
      for (const auto& s : stack_) path += s + " -> ";
      throw Error(context + ": permission set cycle: " + path + name);
    }
    stack_.push_back(name);
    for (const auto& member : set->second) {
      // A bare member belongs to the manifest that holds the set, not to whoever referred to the
      // set. The context grows with each level, so an error shows the whole chain.
      expand(split_ref(member, m.owner), context + ", set " + in_quotes(name), out);
    }
    // Skipped when a nested call throws, which leaves the stack dirty; resolve lets the error
    // escape and drops the expander with it.
    stack_.pop_back();
  }

 private:
  std::map<std::string, const Manifest*, std::less<>> owners_;
  std::vector<std::string> stack_;
};

// Quotes a string for the generated source. The sv suffix makes it a string_view whose length
// counts embedded zero bytes too.
std::string cpp_literal(std::string_view s) {
  std::string out = "\"";
  // Unsigned matters: a negative char would print as a long octal number instead of three digits.
  // Byte 0xC3 becomes \303 and a newline becomes \012.
  for (const unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);  // octal: never swallows a following digit
      out += buf;
    }
  }
  return out + "\"sv";
}

}  // namespace

Settings settings_from_json(const json& settings) {
  if (!settings.is_object()) throw Error("settings must be a JSON object");
  Settings out;
  for (const auto& [key, value] : settings.items()) {
    // A skipped number or boolean is not an error here, but a placeholder that names it later
    // fails in substitute as having no value.
    if (value.is_string()) out.emplace(key, value.get<std::string>());
  }
  return out;
}

std::string substitute(std::string_view text, const Settings& settings) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const auto open = text.find("${", pos);
    if (open == std::string_view::npos) break;
    const auto close = text.find('}', open + 2);
    if (close == std::string_view::npos) throw Error("unterminated placeholder in " + in_quotes(text));
    const auto name = text.substr(open + 2, close - open - 2);
    const auto it = settings.find(name);
    if (it == settings.end()) {
      throw Error("no settings value for placeholder " + in_quotes("${" + std::string(name) + "}"));
    }
    if (it->second.empty() || it->second.find('*') != std::string::npos) {
      throw Error("settings value " + in_quotes(name) + " must be non-empty and hold no '*'");
    }
    out.append(text.substr(pos, open - pos)).append(it->second);
    // Scanning goes on in the original text, so a "${" inside a substituted value is copied as it
    // is and not expanded again.
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

// Only "owner" is required. Set members are not looked up here, since they may name permissions of
// a manifest that has not been read yet; resolve does that.
Manifest parse_manifest(const json& doc, const Settings& settings, std::string_view where) {
  require_keys(doc, {"owner", "permissions", "sets"}, where, "manifest");
  Manifest m;
  m.owner = get_string(doc, "owner", where, "manifest");
  if (!valid_owner(m.owner)) fail(where, "invalid owner name " + in_quotes(m.owner));

  if (const auto perms = doc.find("permissions"); perms != doc.end()) {
    if (!perms->is_object()) fail(where, "\"permissions\" must be an object");
    for (const auto& [id, body] : perms->items()) {
      const std::string what = "permission " + in_quotes(id);
      if (!valid_id(id)) fail(where, "invalid " + what);
      require_keys(body, {"description", "commands", "scope"}, where, what);
      check_optional_string(body, "description", where, what);
      Permission p;
      if (const auto cmds = body.find("commands"); cmds != body.end()) {
        require_keys(*cmds, {"allow", "deny"}, where, what + " commands");
        p.allow = get_strings(*cmds, "allow", where, what);
        p.deny = get_strings(*cmds, "deny", where, what);
      }
      for (const auto* list : {&p.allow, &p.deny}) {
        for (const auto& c : *list) {
          if (!valid_command(c)) fail(where, what + ": invalid command name " + in_quotes(c));
        }
      }
      if (const auto scope = body.find("scope"); scope != body.end()) {
        require_keys(*scope, {"allow"}, where, what + " scope");
        if (const auto allow = scope->find("allow"); allow != scope->end()) {
          // These URLs belong to the permission as a whole, so resolve attaches them to each
          // command it allows.
          p.scope_urls = parse_urls(*allow, settings, where, what);
        }
      }
      m.permissions.emplace(id, std::move(p));
    }
  }

  if (const auto sets = doc.find("sets"); sets != doc.end()) {
    if (!sets->is_object()) fail(where, "\"sets\" must be an object");
    for (const auto& [id, body] : sets->items()) {
      const std::string what = "set " + in_quotes(id);
      if (!valid_id(id)) fail(where, "invalid " + what);
      // Expander looks for a permission before a set, so a shared id would hide the set. This
      // check needs the permissions to have been read first.
      if (m.permissions.contains(id)) fail(where, in_quotes(id) + " is both a permission and a set");
      require_keys(body, {"description", "permissions"}, where, what);
      check_optional_string(body, "description", where, what);
      m.sets.emplace(id, get_strings(body, "permissions", where, what));
    }
  }
  return m;
}

// Checks the shape of one capability and fills its scope URLs. Whether the named permissions exist
// is left to resolve.
Capability parse_capability(const json& doc, const Settings& settings, std::string_view where) {
  require_keys(doc, {"identifier", "description", "windows", "local", "remote", "permissions"}, where,
               "capability");
  Capability c;
  c.identifier = get_string(doc, "identifier", where, "capability");
  check_optional_string(doc, "description", where, "capability");
  // The checkpoint refuses every origin but the application's own; a grant to remote content
  // could never take effect and would only mislead the reader.
  if (doc.contains("remote")) fail(where, "remote origins are not supported; grants apply to local content only");
  // The key may be left out, but if present it must be the boolean true; the string "true" or the
  // number 1 is refused. This matches resolve, which marks each grant as local only.
  if (const auto local = doc.find("local"); local != doc.end() && *local != true) {
    fail(where, "\"local\" must be true");
  }
  c.windows = get_strings(doc, "windows", where, "capability");
  // Without a window the grant loop in resolve would run zero times and the allowed commands would
  // vanish without a message.
  if (c.windows.empty()) fail(where, "capability " + in_quotes(c.identifier) + " names no window");

  const auto perms = doc.find("permissions");
  // The array must be present but may be empty; such a capability adds no grants.
  if (perms == doc.end() || !perms->is_array()) fail(where, "capability needs a \"permissions\" array");
  for (const auto& entry : *perms) {
    CapabilityEntry e;
    if (entry.is_string()) {
      e.identifier = entry.get<std::string>();
    } else {
      require_keys(entry, {"identifier", "allow"}, where, "capability permission entry");
      e.identifier = get_string(entry, "identifier", where, "capability permission entry");
      if (const auto allow = entry.find("allow"); allow != entry.end()) {
        // Unlike "allow" under a manifest's commands, this one lists URL entries, not command
        // names. They add to the scope of the permission and do not replace it.
        e.scope_urls = parse_urls(*allow, settings, where, "permission " + in_quotes(e.identifier));
      }
    }
    // Only the plain string form can get here empty; get_string has already refused it for the
    // object form.
    if (e.identifier.empty()) fail(where, "empty permission identifier");
    c.permissions.push_back(std::move(e));
  }
  return c;
}

// For the command "close", owner "core:window" gives "plugin:window|close" and kAppOwner gives
// just "close". The 5 is the length of "core:".
std::string command_key(std::string_view owner, std::string_view command) {
  if (owner == kAppOwner) return std::string(command);
  if (owner.starts_with("core:")) owner.remove_prefix(5);
  return "plugin:" + std::string(owner) + "|" + std::string(command);
}

Grants resolve(const std::vector<Manifest>& manifests, const std::vector<Capability>& capabilities) {
  Expander expander(manifests);

  // Every set must resolve, also those no capability uses yet.
  for (const auto& m : manifests) {
    for (const auto& [id, members] : m.sets) {
      // The leaves are thrown away; the call is made for the errors it raises on unknown names and
      // cycles.
      std::vector<Leaf> ignored;
      expander.expand({m.owner, id}, "manifest " + in_quotes(m.owner), ignored);
    }
  }

  // Grants for the same command and window merge into one entry holding the union of their URLs.
  // If one capability gives "main" the URL u1 and another gives it u2 for the same command, one
  // grant lists both, sorted and without repeats.
  std::map<std::pair<std::string, std::string>, std::set<std::string>> granted;  // (command, window) -> urls
  std::set<std::string> denied;
  std::set<std::string, std::less<>> seen_ids;
  for (const auto& cap : capabilities) {
    if (!seen_ids.insert(cap.identifier).second) {
      throw Error("capability " + in_quotes(cap.identifier) + " is defined twice");
    }
    for (const auto& entry : cap.permissions) {
      std::vector<Leaf> leaves;
      const Ref ref = split_ref(entry.identifier, kAppOwner);
      if (ref.owner.empty() || ref.id.empty()) {
        throw Error("capability " + in_quotes(cap.identifier) + ": malformed permission " + in_quotes(entry.identifier));
      }
      expander.expand(ref, "capability " + in_quotes(cap.identifier), leaves);
      for (const auto& leaf : leaves) {
        // A denial is recorded by command key alone, without the window, so it applies to all
        // windows. It counts only if some capability reaches the permission that holds it.
        for (const auto& cmd : leaf.permission->deny) denied.insert(command_key(leaf.manifest->owner, cmd));
        for (const auto& cmd : leaf.permission->allow) {
          for (const auto& window : cap.windows) {
            // Indexing creates the entry even when no URL follows, which is how a command without
            // a scope still gets its grant.
            auto& urls = granted[{command_key(leaf.manifest->owner, cmd), window}];
            urls.insert(leaf.permission->scope_urls.begin(), leaf.permission->scope_urls.end());
            urls.insert(entry.scope_urls.begin(), entry.scope_urls.end());
          }
        }
      }
    }
  }

  Grants out;
  for (const auto& [key, urls] : granted) {
    // Filtering waits until all capabilities have been read, so a denial in the last one also
    // removes a grant made by the first.
    if (denied.contains(key.first)) continue;
    out.push_back({key.first, key.second, true, {urls.begin(), urls.end()}});
  }
  return out;  // std::map order: already sorted by (command, window)
}

// Writes one URL array per scoped grant, then the grant array, then the table and its accessor.
// The output depends only on the arguments, so equal input gives identical source.
std::string emit_table(const Grants& grants, std::string_view function) {
  // The name is pasted into the source unquoted, so anything beyond ASCII letters, digits and
  // underscores, or a leading digit, is refused before text is built.
  const bool identifier = !function.empty() && !(function.front() >= '0' && function.front() <= '9') &&
                          std::all_of(function.begin(), function.end(), [](char c) {
                            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                   c == '_';
                          });
  if (!identifier) throw Error("invalid table name " + in_quotes(function));

  std::string out =
      "// Generated by gen_acl from shell/acl; edit the data files, not this file.\n"
      "#include \"framework/acl.hpp\"\n\n"
      "namespace zunta::acl {\nnamespace {\n\nusing namespace std::string_view_literals;\n\n";
  for (std::size_t i = 0; i < grants.size(); ++i) {
    // C++ has no zero-length arrays, so a grant without URLs gets none and is written with {}
    // below. The index is not closed up: if grant 1 has no URLs, the arrays are kUrls0 and kUrls2.
    if (grants[i].allowed_urls.empty()) continue;
    out += "constexpr std::string_view kUrls" + std::to_string(i) + "[] = {";
    std::string sep;
    // exchange returns the old separator, empty for the first URL and ", " after that, so no comma
    // trails.
    for (const auto& u : grants[i].allowed_urls) out += std::exchange(sep, ", ") + cpp_literal(u);
    out += "};\n";
  }
  if (grants.empty()) {
    // An empty kGrants array would not compile either, so the table is value-initialized instead.
    out += "constexpr Table kTable{};\n";
  } else {
    out += "\nconstexpr Grant kGrants[] = {\n";
    for (std::size_t i = 0; i < grants.size(); ++i) {
      const auto& g = grants[i];
      // The fields are positional and must follow the member order of Grant in the generated
      // code's header. The index must be the one used for the URL arrays above.
      out += "    {" + cpp_literal(g.command) + ", " + cpp_literal(g.window) + ", " +
             (g.local_only ? "true" : "false") + ", " +
             (g.allowed_urls.empty() ? std::string("{}") : "kUrls" + std::to_string(i)) + "},\n";
    }
    out += "};\n\nconstexpr Table kTable{kGrants};\n";
  }
  // The anonymous namespace closes first, so the data stays private to the generated file while
  // the accessor can be linked from elsewhere.
  out += "\n}  // namespace\n\nconst Table& " + std::string(function) +
         "() { return kTable; }\n\n}  // namespace zunta::acl\n";
  return out;
}

}  // namespace zunta::acl::gen
