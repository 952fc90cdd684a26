/*
 * Checks the command access rules from both ends: the look-up that decides whether a caller may
 * run a command, and the resolver that turns manifests and capabilities into the grants it reads.
 * The first tests put commands, windows and origins to the release table through acl::resolve,
 * where a null result means refusal. The next pin the contents of the release and testing tables
 * and the URL scope of the opener grant. The last build small manifests in JSON, run them through
 * parse_manifest, parse_capability and gen::resolve, and compare the grants or the error text.
 */
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/acl.hpp"
#include "gen_acl/resolve.hpp"
#include "plugins/opener_scope.hpp"

namespace {

namespace acl = zunta::acl;
namespace gen = zunta::acl::gen;
namespace plugins = zunta::plugins;
using nlohmann::json;

constexpr std::string_view kAppOrigin = "zunta://localhost";
// Brace order is window label, then origin; the tests below build their own callers in the same
// order.
constexpr acl::Caller kMain{"main", kAppOrigin};

// Passes the same origin as the caller's and as the application's, so the origin check holds and
// the result depends on the command and the window alone. The pointer is null when the command is
// refused.
const acl::Grant* main_grant(std::string_view command) {
  return acl::resolve(acl::release_table(), command, kMain, kAppOrigin);
}

// ---- checkpoint over the release table ----

TEST(AclCheckpoint, GrantsTheMainWindowItsCommands) {
  // A sample across owners, not the whole table; the exact count for each owner is checked in
  // AclReleaseTable.
  for (const std::string_view command :
       {"dwg_import_local", "dwg_import_cancel", "mcp_relay_start", "mcp_relay_stop", "plugin:app|version",
        "plugin:app|framework_version", "plugin:event|listen", "plugin:window|title", "plugin:webview|webview_size",
        "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:resources|close", "plugin:dialog|open",
        "plugin:dialog|save", "plugin:fs|read_file", "plugin:fs|write", "plugin:opener|open_url",
        "plugin:process|restart", "plugin:updater|download_and_install"}) {
    const acl::Grant* grant = main_grant(command);
    // Has to be an ASSERT, since the next line reads through the pointer.
    ASSERT_NE(grant, nullptr) << command;
    EXPECT_EQ(grant->command, command);
  }
}

TEST(AclCheckpoint, RefusesCommandsOutsideTheTable) {
  // The first group has the form of real plugin commands that the release table does not grant.
  // The second varies a granted key by one detail: a missing prefix, a trailing space, a capital
  // letter, an extra segment. The "core:" of a manifest's owner name is not part of a command key,
  // so "plugin:core:app|version" is refused too.
  for (const std::string_view command :
       {"plugin:window|set_title", "plugin:window|close", "plugin:window|set_size", "plugin:webview|webview_close",
        "plugin:process|exit", "plugin:fs|read_dir", "plugin:fs|remove", "plugin:fs|read", "plugin:log|log",
        "plugin:opener|open_path", "plugin:dialog|message", "plugin:updater|install", "plugin:app|app_show",
        "plugin:zunta-test|channel_burst",
        // near misses of granted keys
        "", "version", "app|version", "plugin:app|", "plugin:app|version ", "Plugin:app|version",
        "plugin:core:app|version", "plugin:app|version|x", "dwg_import"}) {
    EXPECT_EQ(main_grant(command), nullptr) << command;
  }
}

TEST(AclCheckpoint, RefusesEveryOtherOrigin) {
  // Origins must be equal as whole strings: a trailing slash, a longer host, other letter case,
  // another scheme or one letter too few each lead to refusal. The command and the window are
  // granted ones, so the origin alone decides.
  for (const std::string_view origin :
       {"https://evil.example", "null", "", "zunta://localhost/", "zunta://localhost.evil.example",
        "ZUNTA://localhost", "http://localhost", "zunta://localhos", "file://"}) {
    EXPECT_EQ(acl::resolve(acl::release_table(), "plugin:app|version", {"main", origin}, kAppOrigin), nullptr)
        << origin;
  }
  // An unset application origin must not turn a missing Origin header into a match.
  EXPECT_EQ(acl::resolve(acl::release_table(), "plugin:app|version", {"main", ""}, ""), nullptr);
}

TEST(AclCheckpoint, RefusesEveryOtherWindow) {
  // The "*" here is the caller's label, not a pattern. Wildcards count in a grant's window, so a
  // window labelled "*" does not match the grant for "main".
  for (const std::string_view label : {"", "Main", "main2", "mai", "settings", "*"}) {
    EXPECT_EQ(acl::resolve(acl::release_table(), "plugin:app|version", {label, kAppOrigin}, kAppOrigin), nullptr)
        << label;
  }
}

TEST(AclCheckpoint, NotAllowedMessageIsWhatThePageShows) {
  EXPECT_EQ(acl::not_allowed_message("plugin:fs|remove"), "Command plugin:fs|remove not allowed by ACL");
}

TEST(AclCheckpoint, WindowPatternsAndCommandsWithSeveralGrants) {
  // The cases below expect addresses inside this array, so a result must point at the very grant
  // that matched, not at an equal copy. Both entries for "b" stand next to each other, in command
  // order.
  static constexpr acl::Grant grants[] = {
      {"a", "tool-*", true, {}},
      {"b", "main", true, {}},
      {"b", "tool-*", true, {}},
      {"c", "*", true, {}},
  };
  const acl::Table t{grants};
  struct Case {
    std::string_view command, label;
    const acl::Grant* expected;
  };
  // "b" at "tool-x" shows that the look-up goes on to the second grant of a command when the first
  // one's window does not match. "a" at "tool" is refused because "tool-*" needs the hyphen,
  // though the star itself may stand for nothing.
  for (const auto& c : {Case{"a", "tool-1", &grants[0]}, Case{"a", "main", nullptr}, Case{"a", "tool", nullptr},
                        Case{"b", "main", &grants[1]}, Case{"b", "tool-x", &grants[2]}, Case{"c", "any", &grants[3]},
                        Case{"d", "main", nullptr}}) {
    EXPECT_EQ(acl::resolve(t, c.command, {c.label, kAppOrigin}, kAppOrigin), c.expected)
        << c.command << " @ " << c.label;
  }
  // A default-made table holds no grants, so every look-up must end in refusal without reading an
  // entry.
  EXPECT_EQ(acl::resolve(acl::Table{}, "a", kMain, kAppOrigin), nullptr);
}

TEST(AclGlob, MatchesWholeStrings) {
  struct Case {
    std::string_view pattern, text;
    bool match;
  };
  // A star stands for any run of characters, the empty one and "/" included, and the pattern must
  // use up the whole text. Some rows need the matcher to retry: for "*ab" on "aab" the star first
  // takes nothing and "ab" fails against "aa", then it takes one "a" and the rest fits. In "abxbc"
  // the second star of "a*b*c" takes "xb".
  for (const auto& c : {Case{"main", "main", true}, Case{"main", "mainx", false}, Case{"main", "xmain", false},
                        Case{"", "", true}, Case{"", "a", false}, Case{"*", "", true}, Case{"*", "a/b?c", true},
                        Case{"a*b", "ab", true}, Case{"a*b", "axxb", true}, Case{"a*b", "axxbc", false},
                        Case{"a*b*c", "abxbc", true}, Case{"*a", "bba", true}, Case{"*a", "ab", false},
                        Case{"a**", "a", true}, Case{"*ab", "aab", true}, Case{"a*", "", false}}) {
    EXPECT_EQ(acl::glob_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
  }
}

// ---- the generated tables ----

std::string owner_of(std::string_view command) {
  // A key without the prefix belongs to the application itself, such as "dwg_import_local".
  if (!command.starts_with("plugin:")) return "application";
  // Seven is the length of "plugin:"; what remains of "plugin:app|version" is "app|version", and
  // the cut at the bar gives "app". Without a bar, find returns npos and the whole rest is the
  // owner.
  command.remove_prefix(7);
  return std::string(command.substr(0, command.find('|')));
}

TEST(AclReleaseTable, HoldsExactlyTheMainWindowGrants) {
  const auto grants = acl::release_table().grants;
  // The total equals the sum of the counts for each owner below, so a deliberate change to the
  // grants has to update both.
  EXPECT_EQ(grants.size(), 109u);
  // Equal neighbours pass this check, so a command may have several grants as long as they stand
  // together.
  EXPECT_TRUE(std::ranges::is_sorted(grants, {}, &acl::Grant::command));

  std::map<std::string, int> per_owner;
  for (const auto& g : grants) {
    ++per_owner[owner_of(g.command)];
    EXPECT_EQ(g.window, "main") << g.command;
    EXPECT_TRUE(g.local_only) << g.command;
    // Compares two booleans: the URL list must be filled for opener's open_url and empty for every
    // other command. A scope that vanishes from the one or turns up on another fails here.
    EXPECT_EQ(g.allowed_urls.empty(), g.command != "plugin:opener|open_url") << g.command;
  }
  const std::map<std::string, int> expected{
      {"application", 7}, {"app", 8},     {"dialog", 2},   {"event", 4},   {"fs", 4},
      {"image", 5},       {"menu", 22},   {"opener", 1},   {"path", 8},    {"process", 1},
      {"resources", 1},   {"tray", 12},   {"updater", 2},  {"webview", 4}, {"window", 28}};
  // Comparing whole maps also catches an owner that is new or gone, which a look-up of each
  // expected name would miss.
  EXPECT_EQ(per_owner, expected);
}

TEST(AclTestingTable, IsTheReleaseTablePlusTestCommands) {
  // Compares addresses: in the test build the active table is the testing table itself, so the
  // checks on acl::table() below see the test commands.
  EXPECT_EQ(&acl::table(), &acl::testing_table());
  std::vector<std::string_view> release, testing;
  for (const auto& g : acl::release_table().grants) release.push_back(g.command);
  for (const auto& g : acl::testing_table().grants) {
    // Leaves out the test commands, so what remains must equal the release list in content and in
    // order.
    if (owner_of(g.command) != "zunta-test") testing.push_back(g.command);
  }
  EXPECT_EQ(testing, release);
  EXPECT_NE(acl::resolve(acl::table(), "plugin:zunta-test|channel_burst", kMain, kAppOrigin), nullptr);
  // Test commands pass through the same origin check as the others; being in the table is not
  // enough.
  EXPECT_EQ(acl::resolve(acl::table(), "plugin:zunta-test|channel_burst", {"main", "null"}, kAppOrigin), nullptr);
}

TEST(AclOpenerScope, AllowsOnlyTheVendorSiteAndPrivacyMail) {
  // The site and the mail address come from the settings file, so the cases below follow its
  // values instead of repeating them.
  std::ifstream in(ZUNTA_ACL_SETTINGS_FILE);
  const json settings = json::parse(in);
  const std::string site = settings.at("vendorSite");
  const std::string mail = settings.at("privacyMail");
  ASSERT_TRUE(site.starts_with("https://")) << site;
  const std::string host_part = site.substr(8);

  const acl::Grant* grant = main_grant("plugin:opener|open_url");
  ASSERT_NE(grant, nullptr);
  for (const std::string& url : {site + "/", site + "/privacy", site + "/a/b?c=d#e", "mailto:" + mail}) {
    EXPECT_TRUE(plugins::url_in_scope(grant->allowed_urls, url)) << url;
  }
  // The site must be followed directly by a slash, which rules out a longer host name, a port, and
  // the form with "@", where the site would be mere user information before another host. A space
  // or control character is refused even behind a good prefix, and the mail address must end the
  // text, so a query after it fails.
  const std::vector<std::string> refused{
      "https://evil.example/", site + ".evil.example/", site + "@evil.example/", site + ":8443/",
      "http://" + host_part + "/", "https://www." + host_part + "/", "x" + site + "/", site + "/ x",
      site + "/\nx", site + "/\x7f", "mailto:someone@evil.example", "mailto:" + mail + ".evil.example",
      "mailto:" + mail + "?cc=x@evil.example", "", "javascript:alert(1)", "file:///etc/passwd"};
  for (const std::string& url : refused) {
    EXPECT_FALSE(plugins::url_in_scope(grant->allowed_urls, url)) << url;
  }
  // A grant without a scope opens nothing.
  const acl::Grant* unscoped = main_grant("plugin:app|version");
  ASSERT_NE(unscoped, nullptr);
  // An empty URL list matches nothing; it does not mean "no restriction".
  EXPECT_FALSE(plugins::url_in_scope(unscoped->allowed_urls, site + "/"));
}

// ---- resolver on a small fixture ----

// core:a has a nested set reaching into owner b; b:allow-link carries a scope with a placeholder.
const std::vector<json>& fixture_manifests() {
  // A function-local static is built once, at the first call, and the returned reference stays
  // valid for the rest of the run.
  static const std::vector<json> manifests{
      json::parse(R"({"owner": "__app-acl__", "permissions": {
          "allow-run": {"commands": {"allow": ["run"]}},
          "deny-run": {"commands": {"deny": ["run"]}}}})"),
      json::parse(R"({"owner": "core:a", "permissions": {
          "allow-x": {"description": "x", "commands": {"allow": ["x"], "deny": []}},
          "allow-y": {"commands": {"allow": ["y"]}},
          "deny-x": {"commands": {"deny": ["x"]}}},
        "sets": {
          "default": {"permissions": ["allow-x", "inner"]},
          "inner": {"permissions": ["allow-y", "b:allow-z"]}}})"),
      json::parse(R"({"owner": "b", "permissions": {
          "allow-z": {"commands": {"allow": ["z"]}},
          "allow-link": {"commands": {"allow": ["link"]}, "scope": {"allow": [{"url": "${site}/docs/*"}]}}}})"),
      json::parse(R"({"owner": "core", "sets": {"default": {"permissions": ["core:a:default"]}}})"),
  };
  return manifests;
}

// The "wild" value holds a star on purpose; RejectsBadData uses it to show that a placeholder may
// not bring a wildcard into a pattern.
const gen::Settings kFixtureSettings{{"site", "https://s.example"}, {"mail", "m@s.example"}, {"wild", "https://*"}};

// Runs the whole path from JSON to grants. A gen::Error from either parser or from the resolver
// passes through to the caller, which is what RejectsBadData catches.
gen::Grants resolve_fixture(const std::vector<json>& capabilities, const std::vector<json>& extra_manifests = {}) {
  std::vector<gen::Manifest> manifests;
  // Extra manifests join the fixture's and do not replace them, so one that repeats the owner "b"
  // collides with the fixture's own.
  for (const auto* list : {&fixture_manifests(), &extra_manifests}) {
    for (const auto& m : *list) manifests.push_back(gen::parse_manifest(m, kFixtureSettings, "fixture"));
  }
  std::vector<gen::Capability> caps;
  for (const auto& c : capabilities) caps.push_back(gen::parse_capability(c, kFixtureSettings, "fixture"));
  return gen::resolve(manifests, caps);
}

// Callers pass windows and permissions as brace lists. {"main"} becomes a JSON array of one
// string, while a permission with its own scope has to be written as json{{...}} to become an
// object in that array.
json capability(std::string id, json windows, json permissions) {
  return {{"identifier", std::move(id)}, {"windows", std::move(windows)}, {"permissions", std::move(permissions)}};
}

// Writes each grant as command@window and keeps the order, so the comparisons below also pin the
// order the resolver returns.
std::vector<std::string> keys(const gen::Grants& grants) {
  std::vector<std::string> out;
  for (const auto& g : grants) out.push_back(g.command + "@" + g.window);
  return out;
}

TEST(AclResolver, ExpandsPermissionsIntoGrants) {
  struct Case {
    const char* name;
    std::vector<json> capabilities;
    std::vector<std::string> expected;
  };
  // In the first case "core:default" leads to "core:a:default", which gives x and the set "inner",
  // which gives y and z of owner b. A deny removes the command wherever it stands: listed before
  // the allow, or in a capability for another window, as "deny-run" for "other" removes "run" from
  // "main". In the case with two windows z is asked for before y, yet the grants come out ordered
  // by command and then window.
  const std::vector<Case> cases{
      {"nested sets across owners", {capability("c", {"main"}, {"core:default"})},
       {"plugin:a|x@main", "plugin:a|y@main", "plugin:b|z@main"}},
      {"bare ids are the application's", {capability("c", {"main"}, {"allow-run"})}, {"run@main"}},
      {"deny wins inside a capability", {capability("c", {"main"}, {"core:a:deny-x", "core:a:default"})},
       {"plugin:a|y@main", "plugin:b|z@main"}},
      {"deny wins across capabilities and windows",
       {capability("c", {"main"}, {"core:default", "allow-run"}), capability("d", {"other"}, {"deny-run"})},
       {"plugin:a|x@main", "plugin:a|y@main", "plugin:b|z@main"}},
      {"one grant per window", {capability("c", {"main", "tool-*"}, {"b:allow-z", "core:a:allow-y"})},
       {"plugin:a|y@main", "plugin:a|y@tool-*", "plugin:b|z@main", "plugin:b|z@tool-*"}},
      {"repeated grants merge", {capability("c", {"main"}, {"b:allow-z"}), capability("d", {"main"}, {"b:allow-z"})},
       {"plugin:b|z@main"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keys(resolve_fixture(c.capabilities)), c.expected) << c.name;
  }
}

TEST(AclResolver, MergesScopesAndFillsPlaceholders) {
  // Both capabilities name the same permission for the same window, and the second adds a URL of
  // its own. The result is one grant with both patterns, the manifest's first and listed once.
  const auto grants = resolve_fixture(
      {capability("c", {"main"}, {"b:allow-link"}),
       capability("d", {"main"},
                  {json{{"identifier", "b:allow-link"}, {"allow", {{{"url", "mailto:${mail}"}}}}}})});
  // Must stop the test on failure, because the next line indexes the first grant.
  ASSERT_EQ(grants.size(), 1u);
  EXPECT_EQ(grants[0].allowed_urls, (std::vector<std::string>{"https://s.example/docs/*", "mailto:m@s.example"}));
}

TEST(AclResolver, RejectsBadData) {
  struct Case {
    const char* name;
    std::vector<json> capabilities;
    std::vector<json> extra_manifests;
    std::string error;
  };
  // Each case names one defect and a fragment of the message it must cause. Manifests are checked
  // even where no capability uses them: the cycle sits in an unused set, and its bare "b" is read
  // as "loop:b", which gives the path loop:a, loop:b, loop:a. Owners "core:a" and "a" clash
  // because both make keys that start with "plugin:a|".
  const std::vector<Case> cases{
      {"unknown permission", {capability("c", {"main"}, {"core:a:allow-nope"})}, {},
       "unknown permission 'core:a:allow-nope'"},
      {"unknown bare permission", {capability("c", {"main"}, {"allow-nope"})}, {},
       "unknown permission '__app-acl__:allow-nope'"},
      {"unknown owner", {capability("c", {"main"}, {"nobody:allow-x"})}, {}, "unknown owner 'nobody'"},
      {"set cycle, even unused", {capability("c", {"main"}, {"allow-run"})},
       {json::parse(R"({"owner": "loop", "sets": {"a": {"permissions": ["b"]}, "b": {"permissions": ["loop:a"]}}})")},
       "permission set cycle: loop:a -> loop:b -> loop:a"},
      {"set naming an unknown permission",
       {capability("c", {"main"}, {"allow-run"})},
       {json::parse(R"({"owner": "e", "sets": {"default": {"permissions": ["allow-gone"]}}})")},
       "unknown permission 'e:allow-gone'"},
      {"missing placeholder value",
       {capability("c", {"main"}, {json{{"identifier", "b:allow-link"}, {"allow", {{{"url", "${nowhere}/*"}}}}}})},
       {}, "no settings value for placeholder '${nowhere}'"},
      {"placeholder value widening the glob",
       {capability("c", {"main"}, {json{{"identifier", "b:allow-link"}, {"allow", {{{"url", "${wild}/*"}}}}}})},
       {}, "hold no '*'"},
      {"duplicate owner", {capability("c", {"main"}, {"allow-run"})}, {json::parse(R"({"owner": "b"})")},
       "owner 'b' is defined twice"},
      {"owners sharing command keys", {capability("c", {"main"}, {"allow-run"})}, {json::parse(R"({"owner": "a"})")},
       "owners 'core:a' and 'a' share command keys"},
      {"remote content", {json{{"identifier", "c"}, {"windows", {"main"}}, {"remote", {{"urls", {"https://x"}}}},
                               {"permissions", {"allow-run"}}}},
       {}, "remote origins are not supported"},
      {"misspelt key", {json{{"identifier", "c"}, {"windows", {"main"}}, {"permisions", {"allow-run"}}}}, {},
       "unknown key 'permisions'"},
      {"no window", {capability("c", json::array(), {"allow-run"})}, {}, "names no window"},
  };
  for (const auto& c : cases) {
    // Staying empty means that nothing was thrown, which the ASSERT below reports apart from a
    // wrong message.
    std::optional<std::string> error;
    try {
      resolve_fixture(c.capabilities, c.extra_manifests);
    } catch (const gen::Error& e) {
      error = e.what();
    }
    ASSERT_TRUE(error.has_value()) << c.name;
    // Searches for a fragment, so the message may carry more text around it.
    EXPECT_NE(error->find(c.error), std::string::npos) << c.name << ": " << *error;
  }
}

}  // namespace
