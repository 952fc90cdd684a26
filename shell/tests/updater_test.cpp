// The updater: minisign checks against Debian's minisign tool with keys made at test time, version
// order, manifest checks, the HTTPS client against loopback servers with a test authority (trust,
// host names, time-outs, redirects, proxies), and the plugin's check and install with its handles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/beast/core/detail/base64.hpp>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "framework/app.hpp"
#include "framework/text.hpp"
#include "framework/program_path.hpp"
#include "plugins/updater_plugin.hpp"
#include "support/calls.hpp"
#include "support/fake_host.hpp"
#include "support/relay_harness.hpp"
#include "support/update_server.hpp"
#include "updater/https_client.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/version.hpp"

namespace zunta::updater {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using json = nlohmann::json;
using testsupport::Answer;
using testsupport::HttpsServer;
using testsupport::MinisignKey;

fs::path fresh_dir(const std::string& name) {
  // The process id keeps test programs running side by side out of each other's directories. A
  // second call with the same name in one process wipes what the first one made.
  const fs::path dir = fs::temp_directory_path() / ("zunta-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string read_text(const fs::path& path) {
  // A file that cannot be opened reads as empty text, so a missing file shows up as a mismatch in
  // the comparison.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns a view, not a copy, so the string must outlive the span. A temporary passed within the
// same call expression is fine.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string lower(std::string text) {
  for (char& c : text) c = fw::ascii_lower(c);
  return text;
}

// What the page takes for a bad signature; connection and manifest failures must not say it.
bool reads_as_signature_failure(const std::string& text) {
  // Lowered first so that the words match in any letter case; one of the four phrases is enough.
  const std::string t = lower(text);
  return t.find("signature") != std::string::npos || t.find("minisign") != std::string::npos ||
         t.find("verify") != std::string::npos || t.find("public key") != std::string::npos;
}

// The signature file with its key id (bytes 2..9 of the signature line) replaced.
std::string with_key_id(const std::string& signature_file, const std::array<std::uint8_t, 8>& id) {
  std::istringstream lines(signature_file);
  std::string untrusted, sig;
  std::getline(lines, untrusted);
  std::getline(lines, sig);
  // Keeps the remaining lines, the trusted comment and its signature, byte for byte.
  const std::string tail((std::istreambuf_iterator<char>(lines)), {});
  // decoded_size is an upper bound, so the buffer is cut to the count that decode returns.
  std::string raw(boost::beast::detail::base64::decoded_size(sig.size()), '\0');
  raw.resize(boost::beast::detail::base64::decode(raw.data(), sig.data(), sig.size()).first);
  // The first two bytes name the algorithm and stay. The signature bytes after the id stay too, so
  // the result claims one key but was made by another.
  std::copy(id.begin(), id.end(), raw.begin() + 2);
  return untrusted + "\n" + testsupport::base64(raw) + "\n" + tail;
}

// --- minisign -------------------------------------------------------------------------------------

class MinisignTest : public ::testing::Test {
 protected:
  // The key pairs are made once for the suite, since each one takes a run of the external tool.
  // The tests only read them.
  static void SetUpTestSuite() {
    dir_ = new fs::path(fresh_dir("minisign"));
    signer_ = new MinisignKey(testsupport::make_minisign_key(*dir_, "signer"));
    other_ = new MinisignKey(testsupport::make_minisign_key(*dir_, "other"));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete signer_;
    delete other_;
  }
  static fs::path* dir_;
  static MinisignKey* signer_;
  static MinisignKey* other_;
};
fs::path* MinisignTest::dir_ = nullptr;
MinisignKey* MinisignTest::signer_ = nullptr;
MinisignKey* MinisignTest::other_ = nullptr;

// Signs a package with the tool, spoils the file or the signature, and then asks both verifiers.
// They must reach the same verdict, and a refusal must also give the expected reason.
TEST_F(MinisignTest, AgreesWithTheMinisignTool) {
  std::string error;
  const auto signer_id = parse_public_key(signer_->public_text(), error)->key_id;
  // spoil runs after signing and may change the data, the signature or neither.
  struct Case {
    const char* name;
    bool legacy;
    bool other_key;
    std::function<void(std::string& data, std::string& signature)> spoil;
    const char* failure;  // nullptr: accepted
  };
  const auto none = [](std::string&, std::string&) {};
  // Flips the lowest bit of the byte at index 100,000, so the length stays the same. That byte is
  // 700,003 modulo 256, which is 99, and it becomes 98.
  const auto tamper = [](std::string& data, std::string&) { data[data.size() / 2] ^= 0x01; };
  const auto comment = [](std::string&, std::string& sig) {
    const auto at = sig.find("file:package");
    // Both texts are 12 characters long, so only the content of the trusted comment changes. The
    // file's own signature still holds, and the refusal has to come from the comment's check.
    sig.replace(at, 12, "file:another");
  };
  // With our id on a foreign signature the comparison of ids passes, so the failure has to come
  // from the signature check itself. That is why the expected reason differs from the plain
  // "another key" case.
  const auto forged_id = [&signer_id](std::string&, std::string& sig) { sig = with_key_id(sig, signer_id); };
  const std::vector<Case> cases = {
      {"prehashed", false, false, none, nullptr},
      {"legacy", true, false, none, nullptr},
      {"prehashed, file tampered", false, false, tamper, "does not match the downloaded file"},
      {"legacy, file tampered", true, false, tamper, "does not match the downloaded file"},
      {"another key", false, true, none, "not with the updater's public key"},
      {"another key wearing our key id", false, true, forged_id, "does not match the downloaded file"},
      {"trusted comment changed", false, false, comment, "trusted comment"},
      {"legacy, trusted comment changed", true, false, comment, "trusted comment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path package = *dir_ / "package";
    std::string data(200'000, '\0');
    // Fills the file with a repeating pattern starting 3, 10, 17, so neighbouring bytes differ.
    // The cast keeps the value modulo 256.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    // The untouched data must be on disk before signing, as the tool reads the file and not the
    // string.
    std::ofstream(package, std::ios::binary) << data;
    std::string signature = testsupport::minisign_sign(c.other_key ? *other_ : *signer_, package, c.legacy);
    c.spoil(data, signature);
    // Written again after spoiling, so the tool judges the same bytes that verify_minisign is
    // given from memory.
    std::ofstream(package, std::ios::binary) << data;

    // The check uses the first key in all cases, whoever signed. An empty result means accepted;
    // otherwise it holds the reason for the refusal.
    const auto ours = verify_minisign(signer_->public_base64(), testsupport::base64(signature), bytes_of(data));
    EXPECT_EQ(!ours.has_value(), testsupport::minisign_accepts(*signer_, package, signature))
        << "our verdict differs from minisign's: " << ours.value_or("accepted");
    if (c.failure) {
      ASSERT_TRUE(ours);
      EXPECT_NE(ours->find(c.failure), std::string::npos) << *ours;
      // The page sorts errors by their wording, so a signature refusal must contain one of the
      // words it looks for.
      EXPECT_TRUE(reads_as_signature_failure(*ours)) << *ours;
    } else {
      EXPECT_FALSE(ours) << *ours;
    }
  }
}

TEST_F(MinisignTest, ReadsTheKeyInEveryFormAndRefusesOthers) {
  const std::string text = signer_->public_text();
  // Drops the comment line and keeps the encoded key, the short form in which a key may also be
  // given.
  const std::string bare = text.substr(text.find('\n') + 1);
  std::string error;
  const auto expected = parse_public_key(text, error);
  ASSERT_TRUE(expected) << error;
  // minisign prints the id without leading zeros.
  const std::string printed = text.substr(text.find("public key ") + 11, text.find('\n') - text.find("public key ") - 11);
  // Compared as base-16 numbers, so that missing leading zeros do not matter: "0A1B" and "A1B" are
  // both 2587.
  EXPECT_EQ(std::stoull(key_id_text(expected->key_id), nullptr, 16), std::stoull(printed, nullptr, 16)) << printed;
  // The whole file in base64 and the bare key line must give the same key bytes as the plain file
  // text.
  for (const std::string& form : {signer_->public_base64(), bare}) {
    const auto key = parse_public_key(form, error);
    ASSERT_TRUE(key) << form;
    EXPECT_EQ(key->key, expected->key);
  }
  // Covers nothing at all, base64 that is too short for a key, and a file of the right shape whose
  // second line is no key.
  for (const std::string& junk : {std::string(), std::string("RWQ="), testsupport::base64("untrusted comment: x\nnot a key")}) {
    // Without the reset, a message from the previous round could satisfy the check on the wording.
    error.clear();
    EXPECT_FALSE(parse_public_key(junk, error)) << junk;
    EXPECT_TRUE(reads_as_signature_failure(error)) << error;
  }
  EXPECT_TRUE(verify_minisign(signer_->public_base64(), "not a signature", bytes_of("x")));
}

// --- versions and manifests -----------------------------------------------------------------------

TEST(VersionTest, OrdersAsSemanticVersions) {
  // order is the expected sign of comparing a with b: 1 when a is newer, -1 when it is older, 0
  // when they rank equal.
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Numbers compare by value, so 10 is above 9 and alpha.10 above alpha.2. A pre-release ranks
  // below its release, a longer pre-release above its own prefix, and a word above a number. A
  // leading "v" and build data after "+" do not count.
  for (const Case& c : {Case{"1.2.10", "1.2.9", 1}, Case{"1.3.0-beta.1", "1.3.0", -1}, Case{"1.2.4", "1.2.4", 0},
                        Case{"v1.2.4", "1.2.4+build.7", 0}, Case{"2.0.0", "1.99.99", 1},
                        Case{"1.0.0-alpha", "1.0.0-alpha.1", -1}, Case{"1.0.0-alpha.2", "1.0.0-alpha.10", -1},
                        Case{"1.0.0-alpha.beta", "1.0.0-alpha.1", 1}, Case{"1.0.0-rc.1", "1.0.0-beta.11", 1}}) {
    const auto a = parse_version(c.a), b = parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const auto order = compare(*a, *b);
    // Reduces the result to its sign, since only the direction matters.
    EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order) << c.a << " vs " << c.b;
  }
  // Each entry breaks one rule: too few or too many parts, leading zeros, letters in a number, an
  // empty suffix or identifier, or a leading space.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3+", " 1.2.3", "1.2.3-a..b"}) {
    EXPECT_FALSE(parse_version(bad)) << bad;
  }
}

// A manifest has three outcomes: an offer, no update, or a failure with a reason. No update must
// leave the error empty, so that callers can tell it from a broken manifest.
TEST(ManifestTest, OffersOnlyStrictlyNewerSignedHttpsPackages) {
  const std::string platform(platform_key());
  // Builds a complete manifest with one entry for the platform the test runs on, so that a case
  // varies only the version, address or signature.
  const auto manifest = [&platform](const std::string& version, const std::string& url, const char* signature = "c2ln") {
    return json{{"version", version}, {"notes", "Novità"}, {"pub_date", "2026-12-01T10:00:00Z"},
                {"platforms", {{platform, {{"url", url}, {"signature", signature}}}}}}
        .dump();
  };
  struct Case {
    const char* name;
    std::string body;
    const char* outcome;  // "offer", "none", or the start of the failure's reason
  };
  // The installed version is 1.2.4. The old release with an http address gives "none" and not an
  // error, which fixes the order: versions are compared first, and the address matters only for a
  // newer release.
  const std::vector<Case> cases = {
      {"newer", manifest("1.2.5", "https://dl.example/z"), "offer"},
      {"newer, top-level entry", R"({"version":"1.3.0","url":"https://dl.example/z","signature":"c2ln"})", "offer"},
      {"equal", manifest("1.2.4", "https://dl.example/z"), "none"},
      {"older", manifest("1.2.3", "https://dl.example/z"), "none"},
      {"pre-release of the same version", manifest("1.2.4-rc.1", "https://dl.example/z"), "none"},
      {"older even with a plain download address", manifest("1.0.0", "http://dl.example/z"), "none"},
      {"plain http download address", manifest("1.2.5", "http://dl.example/z"), "the download address must use https"},
      {"no signing data", manifest("1.2.5", "https://dl.example/z", ""), "it gives no signing data"},
      {"not json", "<html>", "the answer is not a JSON object"},
      {"version not semantic", manifest("1.2", "https://dl.example/z"), "\"version\" is missing"},
      {"no package for this platform",
       json{{"version", "1.2.5"}, {"platforms", {{"other-os", {{"url", "https://x/"}, {"signature", "c2ln"}}}}}}.dump(),
       "it offers no package for"},
      {"date that is not a date", R"({"version":"1.2.5","pub_date":"soon","url":"https://x/","signature":"c2ln"})",
       "\"pub_date\" is not a date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ManifestResult result = read_manifest(c.body, "1.2.4");
    const std::string outcome = c.outcome;
    if (outcome == "offer") {
      ASSERT_TRUE(result.release) << result.error;
      EXPECT_TRUE(result.error.empty());
      EXPECT_TRUE(result.release->url.starts_with("https://"));
    } else if (outcome == "none") {
      EXPECT_FALSE(result.release);
      EXPECT_EQ(result.error, "");
    } else {
      EXPECT_FALSE(result.release);
      // Checks that the error starts with the common prefix, by putting the prefix in front of
      // whatever follows it and comparing the whole.
      EXPECT_EQ(result.error, invalid_manifest("") + result.error.substr(invalid_manifest("").size()));
      EXPECT_NE(result.error.find(c.outcome), std::string::npos) << result.error;
      // A broken manifest must not read like a forged package, or the page would show the wrong
      // message.
      EXPECT_FALSE(reads_as_signature_failure(result.error)) << result.error;
    }
  }
  // The release offered to 1.2.4 in the first case is no offer to a program already at 1.2.5.
  EXPECT_EQ(read_manifest(manifest("1.2.5", "https://dl.example/z"), "1.2.5").release, std::nullopt);
}

// --- HTTPS client ---------------------------------------------------------------------------------

class HttpsClientTest : public ::testing::Test {
 protected:
  // Both authorities make their certificates the same way, but options() names only the first as
  // trusted. UpdaterPluginTest inherits this function, so it runs again for that suite and sets
  // the pointers anew.
  static void SetUpTestSuite() {
    dir_ = new fs::path(fresh_dir("https"));
    trusted_ = new testsupport::TestAuthority(*dir_, "trusted");
    rogue_ = new testsupport::TestAuthority(*dir_, "rogue");
  }
  static void TearDownTestSuite() {
    delete trusted_;
    delete rogue_;
    fs::remove_all(*dir_);
    delete dir_;
  }
  FetchOptions options() const {
    FetchOptions o;
    o.extra_ca_file = trusted_->cert().string();
    // Hides the real environment from the client, so proxy variables set on the machine cannot
    // redirect the tests.
    o.env = [](const char*) -> const char* { return nullptr; };
    return o;
  }
  static fs::path* dir_;
  static testsupport::TestAuthority* trusted_;
  static testsupport::TestAuthority* rogue_;
};
fs::path* HttpsClientTest::dir_ = nullptr;
testsupport::TestAuthority* HttpsClientTest::trusted_ = nullptr;
testsupport::TestAuthority* HttpsClientTest::rogue_ = nullptr;

// The table moves into the returned function, so the route does not depend on the caller's map. A
// target that is not in the table gets a 404.
HttpsServer::Route files(std::map<std::string, Answer> answers) {
  return [answers = std::move(answers)](const std::string& target) {
    const auto it = answers.find(target);
    return it == answers.end() ? Answer{404, "not here"} : it->second;
  };
}

// Asks for an address that redirects, so the length and progress callbacks must report the final
// file and not the redirect.
TEST_F(HttpsClientTest, DownloadsWithItsLengthAndProgress) {
  const std::string body(300'000, 'z');
  HttpsServer server(trusted_->issue("good", {"IP:127.0.0.1", "DNS:localhost"}),
                     files({{"/file", {200, body}}, {"/old", {302, "", {{"Location", "/file"}}}}}));
  std::optional<std::uint64_t> declared;
  std::size_t chunks = 0;
  FetchOptions o = options();
  // The limit is 1,048,576 bytes, comfortably above the 300,000 of the body.
  o.body_limit = 1 << 20;
  o.on_start = [&declared](std::optional<std::uint64_t> length) { declared = length; };
  // Adds up the chunk sizes; how the body is split is left open and only the total is checked.
  o.on_chunk = [&chunks](std::size_t n) { chunks += n; };
  const FetchResult got = https_get(server.url("/old"), o);
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.status, 200u);
  EXPECT_EQ(got.body, body) << "followed the redirect";
  EXPECT_EQ(declared, body.size());
  EXPECT_EQ(chunks, body.size());

  // A 404 is an answer, not a failure: the error stays empty, and the text the server sent with it
  // is not passed on. Callers therefore have to look at the status as well.
  const FetchResult missing = https_get(server.url("/none"), options());
  EXPECT_EQ(missing.status, 404u);
  EXPECT_EQ(missing.error, "");
  EXPECT_EQ(missing.body, "");
}

TEST_F(HttpsClientTest, RefusesWhatItCannotTrustOrWaitFor) {
  // One server with a valid certificate serves the time-out, redirect and size cases, so these
  // fail only for their own reason.
  HttpsServer good(trusted_->issue("good", {"IP:127.0.0.1", "DNS:localhost"}),
                   files({{"/slow", {200, "late", {}, 3s}},
                          {"/plain", {302, "", {{"Location", "http://127.0.0.1:9/x"}}}},
                          {"/big", {200, std::string(4096, 'b')}}}));
  HttpsServer misnamed(trusted_->issue("misnamed", {"DNS:updates.example"}), files({{"/x", {200, "x"}}}));
  // The reverse case: the address matches, but the client does not know the signer.
  HttpsServer untrusted(rogue_->issue("rogue", {"IP:127.0.0.1"}), files({{"/x", {200, "x"}}}));
  struct Case {
    const char* name;
    std::string url;
    std::function<void(FetchOptions&)> tune;
    const char* reason;
  };
  // The slow target connects at once and stalls its answer for 3 seconds. The 300 ms
  // connect_timeout case therefore also shows that this limit covers the wait for the answer, not
  // only the connection.
  const std::vector<Case> cases = {
      {"certificate from an unknown authority", untrusted.url("/x"), nullptr, "the server's certificate is not trusted"},
      {"certificate for another name", misnamed.url("/x"), nullptr, "not valid for the host name 127.0.0.1"},
      {"no answer in time", good.url("/slow"), [](FetchOptions& o) { o.connect_timeout = 300ms; }, "timed out"},
      {"whole request over time", good.url("/slow"), [](FetchOptions& o) { o.total_timeout = 300ms; }, "timed out"},
      {"redirect to plain http", good.url("/plain"), nullptr, "only https addresses are fetched"},
      {"plain http address", "http://127.0.0.1:9/x", nullptr, "only https addresses are fetched"},
      {"larger than allowed", good.url("/big"), [](FetchOptions& o) { o.body_limit = 1000; }, "larger than allowed"},
      {"nobody listening", "https://127.0.0.1:9/x", nullptr, "could not connect to 127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FetchOptions o = options();
    // Cases without a tweak hold an empty function, and calling one would throw.
    if (c.tune) c.tune(o);
    const FetchResult got = https_get(c.url, o);
    // A failed fetch reports status 0 even where the server did answer, as with the refused
    // redirect and the body that is too large.
    EXPECT_EQ(got.status, 0u);
    EXPECT_TRUE(got.error.starts_with("error sending request: ")) << got.error;
    EXPECT_NE(got.error.find(c.reason), std::string::npos) << got.error;
    EXPECT_FALSE(reads_as_signature_failure(got.error)) << got.error;
  }
  // Without the test authority, the good server is a stranger too.
  FetchOptions system_only = options();
  // An empty path leaves only the system's own authorities, which do not include one made for this
  // run.
  system_only.extra_ca_file.clear();
  EXPECT_EQ(https_get(good.url("/big"), system_only).error, "error sending request: the server's certificate is not trusted");
}

// Sends requests with different proxy settings and uses the proxy's own record to tell which of
// them went through it. The body alone cannot show that, as both routes reach the same server.
TEST_F(HttpsClientTest, GoesThroughTheProxyUnlessTheHostIsExempt) {
  HttpsServer server(trusted_->issue("good", {"IP:127.0.0.1", "DNS:localhost"}), files({{"/x", {200, "via"}}}));
  testsupport::ConnectProxy proxy;
  const std::string proxy_address = "http://127.0.0.1:" + std::to_string(proxy.port());
  const auto with_env = [&](std::map<std::string, std::string> vars) {
    FetchOptions o = options();
    // The map lives inside the function object, so the returned pointers stay valid as long as the
    // options hold it.
    o.env = [vars = std::move(vars)](const char* name) -> const char* {
      const auto it = vars.find(name);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
    return o;
  };
  EXPECT_EQ(https_get(server.url("/x"), with_env({{"https_proxy", proxy_address}})).body, "via");
  // The exempt host comes second, after a comma and a space, so the list has to be split and
  // trimmed.
  EXPECT_EQ(https_get(server.url("/x"), with_env({{"HTTPS_PROXY", proxy_address}, {"NO_PROXY", "example.com, 127.0.0.1"}})).body,
            "via");
  // A single entry with the server's port proves both points: the first request was tunnelled and
  // the exempt one was not.
  EXPECT_EQ(proxy.tunnels(), std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())})
      << "only the first request went through the proxy";
  // A proxy of an unsupported kind must stop the request; going direct would silently ignore the
  // setting.
  const FetchResult refused = https_get(server.url("/x"), with_env({{"HTTPS_PROXY", "socks5://127.0.0.1:1080"}}));
  EXPECT_EQ(refused.error, "error sending request: the proxy setting is not an http proxy address");
}

TEST(ProxyTest, ChoosesByTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* host;
    const char* proxy;  // "host:port authorization", "" for a direct connection
  };
  // An address without a scheme works, and a missing port becomes 80. In the user name "u%40x" the
  // escape is decoded to "@" before the credentials are encoded. HTTPS_PROXY wins over ALL_PROXY.
  // An exemption matches whole domain labels in any letter case, so "example" covers dl.example
  // while "ample" does not.
  const std::vector<Case> cases = {
      {{}, "dl.example", ""},
      {{{"HTTPS_PROXY", "proxy.lan:3128"}}, "dl.example", "proxy.lan:3128 "},
      {{{"https_proxy", "http://u%40x:p@proxy.lan:8080/"}}, "dl.example", "proxy.lan:8080 Basic dUB4OnA="},
      {{{"ALL_PROXY", "http://proxy.lan"}}, "dl.example", "proxy.lan:80 "},
      {{{"HTTPS_PROXY", "http://a:1"}, {"ALL_PROXY", "http://b:2"}}, "dl.example", "a:1 "},
      {{{"HTTPS_PROXY", "http://a:1"}, {"NO_PROXY", "*"}}, "dl.example", ""},
      {{{"HTTPS_PROXY", "http://a:1"}, {"no_proxy", ".example"}}, "dl.example", ""},
      {{{"HTTPS_PROXY", "http://a:1"}, {"NO_PROXY", "example:443"}}, "dl.example", ""},
      {{{"HTTPS_PROXY", "http://a:1"}, {"NO_PROXY", "ample"}}, "dl.example", "a:1 "},
      {{{"HTTPS_PROXY", "http://a:1"}, {"NO_PROXY", "DL.EXAMPLE"}}, "dl.example", ""},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto proxy = proxy_for(c.host, [&c](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    }, error);
    EXPECT_EQ(error, "");
    // Without credentials the text ends in a space, as in "a:1 ", while a direct connection gives
    // an empty string. The two cannot be confused.
    EXPECT_EQ(proxy ? proxy->host + ":" + proxy->port + " " + proxy->authorization : "", c.proxy) << c.host;
  }
}

// --- the plugin -----------------------------------------------------------------------------------

class UpdaterPluginTest : public HttpsClientTest {
 protected:
  // Each test gets a fresh program file, key and signed package, because an install overwrites the
  // program.
  void SetUp() override {
    work_ = fresh_dir("updater-plugin");
    key_ = testsupport::make_minisign_key(work_ / "keys", "release");
    // The program has a folder of its own, so folder() shows just the program and whatever an
    // install leaves behind.
    program_ = work_ / "app" / "zunta";
    fs::create_directories(program_.parent_path());
    std::ofstream(program_, std::ios::binary) << "old program";
    fs::permissions(program_, fs::perms::owner_all);
    package_ = std::string(150'000, 'n');
    std::ofstream(work_ / "package", std::ios::binary) << package_;
    // Signs the file written on the line before; tests that spoil the package keep using this
    // signature.
    signature_ = testsupport::minisign_sign(key_, work_ / "package");
  }
  void TearDown() override { fs::remove_all(work_); }

  // The manifest offers `version` with `package` as its file and `signature` as its signature.
  std::unique_ptr<HttpsServer> serve(std::string version, std::string package, std::string signature,
                                     std::chrono::milliseconds stall = 0ms) {
    // The route reads base_ when a request arrives, not when it is created, because the address
    // contains a port that is known only once the server exists. The other values are copied in.
    auto server = std::make_unique<HttpsServer>(
        trusted_->issue("plugin", {"IP:127.0.0.1"}), [this, version, package, signature, stall](const std::string& target) {
          if (target == "/latest.json") {
            return Answer{200, json{{"version", version},
                                    {"notes", "Nuove funzioni"},
                                    {"pub_date", "2026-12-01T10:00:00Z"},
                                    {"url", base_ + "/package"},
                                    {"signature", testsupport::base64(signature)}}
                                   .dump()};
          }
          // Only the download stalls, so a check still answers quickly.
          if (target == "/package") return Answer{200, package, {}, stall};
          return Answer{404, "not here"};
        });
    // Has to be set before the first check, or the manifest would carry an address without a host.
    // It always belongs to the server made last.
    base_ = server->url("");
    return server;
  }

  std::unique_ptr<fw::App> app(const std::string& endpoint) {
    fw::Context context;
    context.config.product_name = "Zunta";
    // The installed version that offers are compared with: 1.2.5 is newer, 1.2.4 is not.
    context.config.version = "1.2.4";
    context.config.updater_endpoint = endpoint;
    context.config.updater_pubkey = key_.public_base64();
    auto made = std::make_unique<fw::App>(std::move(context), fw::StateRegistry{}, nullptr, nullptr, host_);
    plugins::UpdaterOptions options{.extra_ca_file = trusted_->cert().string(), .program = program_};
    plugin_ = plugins::make_updater_plugin(options);
    // An empty result means that the plugin started; otherwise it would hold the error.
    EXPECT_EQ(plugin_->initialize(*made), std::nullopt);
    return made;
  }

  // Runs one command of the plugin and answers {ok, value | error}.
  json call(const std::string& command, json args, std::shared_ptr<testsupport::TestPage> page = nullptr) {
    testsupport::Call c("plugin:updater|" + command, std::move(args));
    c.invoke.webview = page;
    // False would mean that the plugin does not know the command, in which case no answer would be
    // due.
    EXPECT_TRUE(plugin_->handle(command, c.invoke));
    const auto answer = c.sink->wait(20s);
    if (!answer) return {{"ok", false}, {"error", "no answer"}};
    const json body = json::parse(answer->body);
    // Puts both outcomes into one JSON value, so a test can compare a whole answer at once. A
    // command without a result gives null as its value.
    return answer->status == 200 ? json{{"ok", true}, {"value", body}} : json{{"ok", false}, {"error", body}};
  }

  json install(std::uint32_t rid, std::shared_ptr<testsupport::TestPage> page = std::make_shared<testsupport::TestPage>()) {
    // TestPage ignores the channel number, so the 7 only has to have the right form. Progress
    // events end up in the page passed as the call's web view.
    return call("download_and_install", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}}, std::move(page));
  }

  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    // The directory's order is unspecified, which does not matter while the expected list has a
    // single name.
    for (const auto& entry : fs::directory_iterator(program_.parent_path())) names.push_back(entry.path().filename());
    return names;
  }

  testsupport::FakeHost host_;
  std::unique_ptr<fw::Plugin> plugin_;
  fs::path work_, program_;
  MinisignKey key_;
  std::string package_, signature_, base_;
};

// Walks the whole path: check returns a handle in "rid", install takes it, and the program file
// then holds the package. The events on the page must tell the same story.
TEST_F(UpdaterPluginTest, InstallsAVerifiedPackageInPlaceOfTheProgram) {
  auto server = serve("1.2.5", package_, signature_);
  auto made = app(server->url("/latest.json"));
  const json offer = call("check", json::object());
  ASSERT_TRUE(offer["ok"]) << offer;
  EXPECT_EQ(offer["value"]["currentVersion"], "1.2.4");
  EXPECT_EQ(offer["value"]["version"], "1.2.5");
  EXPECT_EQ(offer["value"]["date"], "2026-12-01T10:00:00Z");
  EXPECT_EQ(offer["value"]["body"], "Nuove funzioni");

  auto page = std::make_shared<testsupport::TestPage>();
  EXPECT_EQ(install(offer["value"]["rid"], page), (json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(read_text(program_), package_);
  EXPECT_EQ(folder(), std::vector<std::string>{"zunta"}) << "no temporary file is left";
  // The downloaded file has to be made executable, or the replaced program could not start.
  EXPECT_EQ(fs::status(program_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

  const auto events = page->messages();
  // Start, at least one progress report, and finish.
  ASSERT_GE(events.size(), 3u);
  const json started = {{"event", "Started"}, {"data", {{"contentLength", package_.size()}}}};
  EXPECT_EQ(events.front(), started);
  EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
  std::size_t sum = 0;
  // Skips the first and the last event; with exactly three events only index 1 is read. The chunk
  // lengths must add up to the full 150,000 bytes.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) sum += events[i]["data"]["chunkLength"].get<std::size_t>();
  EXPECT_EQ(sum, package_.size());
}

TEST_F(UpdaterPluginTest, RefusesWhatDoesNotVerifyAndLeavesTheProgramAlone) {
  const MinisignKey other = testsupport::make_minisign_key(work_ / "keys", "other");
  std::string tampered = package_;
  // Changes one byte and keeps the length, so neither the size nor the progress gives it away.
  tampered[10] = 'X';
  struct Case {
    const char* name;
    std::string package, signature;
    const char* error;
  };
  // Signing again replaces the ".minisig" file beside the package, but signature_ already holds
  // the first signature as text. The second case pairs the genuine file with a signature from a
  // key that the updater does not know.
  const std::vector<Case> cases = {
      {"tampered package", tampered, signature_, "the update's signature does not match the downloaded file"},
      {"signed with another key", package_, testsupport::minisign_sign(other, work_ / "package"),
       "not with the updater's public key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = serve("1.2.5", c.package, c.signature);
    auto made = app(server->url("/latest.json"));
    const json offer = call("check", json::object());
    // The check still succeeds, as the manifest is well formed; the signature can be judged only
    // once the package has been downloaded.
    ASSERT_TRUE(offer["ok"]) << offer;
    const json result = install(offer["value"]["rid"]);
    EXPECT_FALSE(result["ok"]);
    EXPECT_NE(result["error"].get<std::string>().find(c.error), std::string::npos) << result;
    // The old content and the lone file name together show that a refused package neither replaced
    // the program nor was left beside it.
    EXPECT_EQ(read_text(program_), "old program");
    EXPECT_EQ(folder(), std::vector<std::string>{"zunta"});
  }
}

TEST_F(UpdaterPluginTest, InstallsOnlyTheLatestCheckAndOneAtATime) {
  // The stall of 1.5 seconds keeps the first install busy long enough for the second to meet it.
  auto server = serve("1.2.5", package_, signature_, 1500ms);
  auto made = app(server->url("/latest.json"));
  const std::uint32_t first = call("check", json::object())["value"]["rid"];
  const std::uint32_t second = call("check", json::object())["value"]["rid"];
  EXPECT_NE(first, second);
  // Checking again makes the earlier handle stale, even though both checks found the same release.
  EXPECT_EQ(install(first)["error"], "this update comes from an earlier check: check for updates again");

  // The second install asks while the first is still downloading.
  std::thread running([&] { EXPECT_EQ(install(second), (json{{"ok", true}, {"value", nullptr}})); });
  // Gives the thread time to begin its install; the download is then held back for about another
  // 1.2 seconds.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(install(second)["error"], "an update is already being installed");
  // Joined before the program is read, since the file is replaced only at the end of the install.
  running.join();
  EXPECT_EQ(read_text(program_), package_);

  // A handle released through resources|close is gone, and closing it again is refused.
  EXPECT_TRUE(made->resources().close("main", second));
  // The close above returned true, so a finished install does not release its handle by itself.
  // The message also differs from the one for a stale handle.
  EXPECT_EQ(install(second)["error"], "this update is no longer offered: check for updates again");
  EXPECT_FALSE(made->resources().close("main", second));
  // A new check gives a live handle that belongs to "main", so the refusal is due to the other
  // label and not to a missing handle.
  EXPECT_FALSE(made->resources().close("other", call("check", json::object())["value"]["rid"].get<std::uint32_t>()))
      << "a window cannot close another window's handle";
}

TEST_F(UpdaterPluginTest, ReportsNothingNewAndSortsManifestFailures) {
  // The version member holds the label shown when a case fails; the version offered is fixed by
  // the server below.
  struct Case {
    const char* version;
    std::string endpoint_path;
    json expected;
  };
  // Offers exactly the installed version, so a valid manifest leads to no update.
  auto server = serve("1.2.4", package_, signature_);
  // No update is a success with a null value, while a missing manifest is an error that names the
  // server's status.
  for (const Case& c : {Case{"equal", "/latest.json", {{"ok", true}, {"value", nullptr}}},
                        Case{"missing", "/nothing.json",
                             {{"ok", false}, {"error", "could not fetch a valid release JSON from the remote: the server answered 404 not found"}}}}) {
    SCOPED_TRACE(c.version);
    auto made = app(server->url(c.endpoint_path));
    // Compares the whole answer, so the exact wording of the error is checked too.
    EXPECT_EQ(call("check", json::object()), c.expected);
  }
}

}  // namespace
}  // namespace zunta::updater
