// The update flow in the real program. A copy of the test program, run from a folder of its own,
// is pointed at an update server on loopback (HTTPS with a certificate authority made for the test
// and trusted by the test build only, packages signed with a minisign key made for the test). From
// the dashboard's updates page it meets an equal and an older version (nothing to install), a plain
// http download address, a tampered package, a package signed with another key, a server
// certificate for another name and one from an unknown authority (each refused, the program's file
// untouched, nothing left beside it), then installs the next version with progress, restarts into
// it and shows its notes once. A second copy in a read-only folder is refused for permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>

#include "support/backend_stand_in.hpp"
#include "support/desktop_session.hpp"
#include "support/probe_report.hpp"
#include "support/update_server.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zunta::testsupport;
using json = nlohmann::json;

// Goes into every offered manifest. The checks look for the words of the second line without its
// dash, so they hold however the Markdown is rendered.
constexpr const char* kNotes = "## Novità\n- Aggiornamento di prova\n- **Cavi** più veloci";

// What the program's folder holds: "unchanged" while it is the original file alone.
std::string folder_state(const fs::path& dir, const std::string& original) {
  // The whole listing is compared with a list of one name, so a second entry of any kind, such as
  // a partial download, is reported by name. The program's bytes are compared after that.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  if (names != std::vector<std::string>{"zunta"}) return "other files: " + json(names).dump();
  return read_text(dir / "zunta") == original ? "unchanged" : "the program's file changed";
}

// Gives a test its own program file, since an update replaces the file it runs from. The mode is
// set outright to 0755, whatever the built file had.
fs::path copy_program(const fs::path& dir) {
  fs::create_directories(dir);
  fs::copy_file(ZUNTA_TEST_PROGRAM, dir / "zunta", fs::copy_options::overwrite_existing);
  fs::permissions(dir / "zunta", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  return dir / "zunta";
}

// Holds what both tests share: a backend, three HTTPS servers, the signing key and one manifest
// per case. The probe leads: it asks for a manifest by name, tries the update and reports, while
// drive() answers its questions.
class UpdateTest : public ::testing::Test {
 protected:
  // The order matters: packages are signed once they are on disk, and manifests are written once
  // the servers have ports to put in their addresses. A failed assertion here skips the test body,
  // but TearDown still runs.
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    home_ = fs::temp_directory_path() / ("zunta-update-" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    backend_ = std::make_unique<BackendStandIn>(ZUNTA_BACKEND_PROGRAM, ZUNTA_SETTINGS_FILE, backend_profile(ZUNTA_SOURCE_DIR), home_);
    ASSERT_EQ(backend_->error(), "");
    terms_ = backend_->publish_terms();
    ASSERT_NE(terms_, "");

    // The program is given the certificate of the first authority alone, so whatever the second
    // one issues comes from an unknown issuer.
    authority_ = std::make_unique<TestAuthority>(home_ / "pki", "zunta-update");
    rogue_ = std::make_unique<TestAuthority>(home_ / "pki", "rogue");
    release_ = make_minisign_key(home_ / "keys", "release");
    // Its public half is not handed to the program, so a signature made with it is well formed but
    // by the wrong key.
    const MinisignKey other = make_minisign_key(home_ / "keys", "other");

    next_ = read_text(ZUNTA_NEXT_PROGRAM);
    ASSERT_GT(next_.size(), 0u);
    fs::create_directories(home_ / "packages");
    // The unnamed stream closes with this statement, so the signatures below cover the whole file.
    std::ofstream(home_ / "packages" / "next", std::ios::binary) << next_;
    const std::string good_signature = base64(minisign_sign(release_, home_ / "packages" / "next"));
    const std::string other_signature = base64(minisign_sign(other, home_ / "packages" / "next"));
    std::string tampered = next_;
    // Flips one bit in the middle byte. The length stays the same, so the signature is what tells
    // the two packages apart.
    tampered[tampered.size() / 2] ^= 0x20;

    // All three servers share this handler and so offer the same packages; they differ in their
    // certificates alone. The altered package is copied into the handler because the local string
    // ends with SetUp, while next_ and manifest_ are read through the fixture.
    const auto package_route = [this, tampered](const std::string& target) {
      if (target == "/latest.json") {
        // drive() replaces the manifest while the servers are running, so reading and writing it
        // take the same lock.
        std::lock_guard lock(mutex_);
        return Answer{200, manifest_, {{"Content-Type", "application/json"}}};
      }
      if (target == "/next") return Answer{200, next_};
      if (target == "/tampered") return Answer{200, tampered};
      return Answer{404, "not here"};
    };
    // The first certificate matches the loopback address. The second has the same issuer but names
    // another host, and the third names the right address but comes from the other authority, so
    // each of these two fails for a single reason.
    server_ = std::make_unique<HttpsServer>(authority_->issue("updates", {"IP:127.0.0.1", "DNS:localhost"}), package_route);
    misnamed_ = std::make_unique<HttpsServer>(authority_->issue("elsewhere", {"DNS:updates.example"}), package_route);
    stranger_ = std::make_unique<HttpsServer>(rogue_->issue("stranger", {"IP:127.0.0.1"}), package_route);

    // Builds the manifest text for one version, with a single platform entry that carries the
    // download address and the signature.
    const auto offer = [](const std::string& version, const std::string& url, const std::string& signature) {
      return json{{"version", version},
                  {"notes", kNotes},
                  {"pub_date", "2026-12-18T09:00:00Z"},
                  {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}}
          .dump();
    };
    // The keys are the names the probe asks for. Each refused case departs from "good" in one
    // respect, so its failure points to one check; "equal" and "older" carry a valid package, so
    // the version alone must stop them.
    manifests_ = {
        {"equal", offer(ZUNTA_VERSION, server_->url("/next"), good_signature)},
        {"older", offer("0.9.0", server_->url("/next"), good_signature)},
        {"http", offer(ZUNTA_NEXT_VERSION, "http://127.0.0.1:" + std::to_string(server_->port()) + "/next", good_signature)},
        {"tampered", offer(ZUNTA_NEXT_VERSION, server_->url("/tampered"), good_signature)},
        {"wrong-key", offer(ZUNTA_NEXT_VERSION, server_->url("/next"), other_signature)},
        {"wrong-host", offer(ZUNTA_NEXT_VERSION, misnamed_->url("/next"), good_signature)},
        {"untrusted", offer(ZUNTA_NEXT_VERSION, stranger_->url("/next"), good_signature)},
        {"good", offer(ZUNTA_NEXT_VERSION, server_->url("/next"), good_signature)},
    };
    std::mt19937_64 random(std::random_device{}());
    email_ = "update-" + std::to_string(random() % 1000000000) + "@example.com";
  }

  // A folder without write permission would keep its contents from being deleted, so the owner's
  // rights come back first. A test need not have made both folders, hence the ignored errors.
  void TearDown() override {
    std::error_code ignored;
    for (const char* dir : {"app", "read-only"}) fs::permissions(home_ / dir, fs::perms::owner_all, ignored);
    fs::remove_all(home_, ignored);
  }

  // Runs a program copy until its probe has reported `reports` results, answering its questions;
  // answers the reports, in order.
  std::vector<json> drive(const std::vector<std::string>& argv, const fs::path& profile, const fs::path& dir,
                          const std::string& role, std::size_t reports) {
    fs::create_directories(profile);
    // Read before the program starts, because an installation replaces this file and the folder
    // check needs the earlier bytes.
    const std::string original = read_text(dir / "zunta");
    const json setup = {{"email", email_}, {"password", "pw-update-1"}, {"termsVersion", terms_},
                        {"base", ZUNTA_VERSION}, {"next", ZUNTA_NEXT_VERSION}, {"role", role}};
    write_probe(profile / "probe.js", read_text(ZUNTA_PROBE_KIT), setup.dump(), read_text(ZUNTA_UPDATE_PROBE));
    // The manifest comes from the well-certified server in every case, so a bad certificate is
    // first met when the package is downloaded.
    Process program(argv,
                    desktop_environment(xvfb_.display(), profile, profile / "probe.js",
                                        {{"ZUNTA_TEST_UPDATER_ENDPOINT", server_->url("/latest.json")},
                                         {"ZUNTA_TEST_UPDATER_PUBKEY", release_.public_base64()},
                                         {"ZUNTA_TEST_UPDATER_CA", authority_->cert().string()}}),
                    true, true);
    EXPECT_TRUE(program.started());
    std::vector<json> results;
    // Questions do not count towards the number of reports, and the time limit starts afresh for
    // each line.
    while (results.size() < reports) {
      const auto line = program.line_starting("ZUNTA-TEST ", 180s);
      if (!line) {
        // A fatal assertion cannot be used in a function that returns a value. Leaving the loop
        // still closes the window, and the caller notices the short list.
        ADD_FAILURE() << "the probe went quiet after " << results.size() << " reports";
        break;
      }
      const json message = json::parse(*line);
      if (!message.contains("ask")) {
        results.push_back(message);
        continue;
      }
      const std::string ask = message["ask"];
      // Any other question also gets an answer, so the probe is not left waiting.
      std::string answer = "ok";
      if (ask.starts_with("manifest ")) {
        std::lock_guard lock(mutex_);
        // The manifest is in place before the answer goes out, so the check that follows sees it.
        // "manifest good" selects "good"; an unknown name throws.
        manifest_ = manifests_.at(ask.substr(9));
      } else if (ask == "look at the folder") {
        answer = folder_state(dir, original);
      } else if (ask.starts_with("shoot ")) {
        // The rest of the question names the picture: "shoot notes" would write notes.png.
        painted_screenshot(xvfb_.display(), fs::current_path() / "test-artifacts" / (ask.substr(6) + ".png"), 20s);
      }
      program.send_line(answer);
    }
    EXPECT_TRUE(request_close(xvfb_.display(), "Zunta"));
    EXPECT_EQ(program.wait(30s), 0);
    return results;
  }

  Xvfb xvfb_;
  fs::path home_;
  std::unique_ptr<BackendStandIn> backend_;
  std::string terms_, email_, next_;
  std::unique_ptr<TestAuthority> authority_, rogue_;
  MinisignKey release_;
  std::unique_ptr<HttpsServer> server_, misnamed_, stranger_;
  std::map<std::string, std::string> manifests_;
  std::mutex mutex_;
  // An empty object is served until the probe first asks for a manifest.
  std::string manifest_ = "{}";
};

TEST_F(UpdateTest, RefusesWhatItCannotTrustThenInstallsAndRestartsIntoTheNextVersion) {
  const fs::path program = copy_program(home_ / "app");
  // Three reports come from one run: before the restart, after it, and after a page reload.
  const auto reports = drive({program.string()}, home_ / "first", home_ / "app", "full", 3);
  ASSERT_EQ(reports.size(), 3u);
  const json& before = reports[0];
  EXPECT_EQ(before["restarting"], true);
  EXPECT_EQ(probe_value(before, "signedUp"), "idle");
  EXPECT_EQ(probe_value(before, "upToDate"), (json{{"equal", "up-to-date"}, {"older", "up-to-date"}}));
  const json plain = probe_value(before, "plainDownloadAddress");
  EXPECT_EQ(plain["end"], "failed");
  // The address is refused as part of the manifest, before any package is judged, hence a kind of
  // its own.
  EXPECT_EQ(plain["failure"]["kind"], "metadata") << plain;

  // Both signature cases download fully and fail on verification. Both certificate cases fail
  // while connecting, which the program reports as "offline". The update is still offered in all
  // four, since the manifest itself is sound.
  for (const auto& [name, kind] : std::vector<std::pair<const char*, const char*>>{
           {"tampered", "signature"}, {"wrongKey", "signature"}, {"wrongHost", "offline"}, {"untrusted", "offline"}}) {
    const json outcome = probe_value(before, name);
    EXPECT_EQ(outcome["offered"], "available") << name;
    EXPECT_EQ(outcome["end"], "failed") << name;
    EXPECT_EQ(outcome["failure"]["kind"], kind) << name << ": " << outcome;
    EXPECT_EQ(outcome["folder"], "unchanged") << name;
  }

  const json good = probe_value(before, "good");
  EXPECT_EQ(good["offered"], "available");
  EXPECT_NE(good["offer"].get<std::string>().find("Aggiornamento di prova"), std::string::npos) << good;
  EXPECT_EQ(good["end"], "ready-to-restart");
  // Checks that each step was seen at some point, not the order they came in.
  for (const char* step : {"downloading", "installing", "progress: percent", "ready-to-restart"}) {
    EXPECT_NE(std::find(good["seen"].begin(), good["seen"].end(), step), good["seen"].end()) << step << " in " << good["seen"];
  }
  EXPECT_EQ(good["restartEnabled"], true);
  EXPECT_EQ(good["notice"], "Riavvia per aggiornare");

  const json after = probe_value(reports[1], "restarted");
  EXPECT_EQ(after["version"], ZUNTA_NEXT_VERSION) << "the restart ran the installed program";
  EXPECT_EQ(after["title"], std::string("Novità di Zunta ") + ZUNTA_NEXT_VERSION);
  EXPECT_NE(after["notes"].get<std::string>().find("Aggiornamento di prova"), std::string::npos) << after;
  EXPECT_EQ(after["upToDate"], "up-to-date");
  EXPECT_EQ(after["installed"], ZUNTA_NEXT_VERSION);
  EXPECT_EQ(probe_value(reports[2], "afterReload"), (json{{"version", ZUNTA_NEXT_VERSION}, {"whatsNew", false}}))
      << "the notes show once";

  EXPECT_EQ(read_text(program), next_) << "the installed file is the signed package";
  // The new program is passed as the original here, so "unchanged" means the folder holds the new
  // file and nothing else.
  EXPECT_EQ(folder_state(home_ / "app", next_), "unchanged") << "nothing is left beside the program";
}

TEST_F(UpdateTest, AReadOnlyProgramFolderIsRefusedForPermissions) {
  // The account the probe signs in with.
  const fs::path first = copy_program(home_ / "app");
  // This run takes place in a writable folder and just creates the account; the second run uses
  // the same address with a fresh profile.
  ASSERT_EQ(drive({first.string()}, home_ / "first", home_ / "app", "sign-up-only", 1).size(), 1u);

  const fs::path program = copy_program(home_ / "read-only");
  // Mode 0555 is set after the copy, which itself needs to write there. The program can still be
  // read and run, and the folder listed.
  fs::permissions(home_ / "read-only", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  std::vector<std::string> argv = {program.string()};
  // Root writes anywhere: without these capabilities it meets the folder's permissions like anyone.
  if (geteuid() == 0) {
    // A program started by root regains capabilities from both the inheritable and the bounding
    // set, so they are dropped from both. The prefix makes setpriv start the program.
    argv.insert(argv.begin(), {"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                               "--bounding-set=-dac_override,-dac_read_search"});
  }
  const auto reports = drive(argv, home_ / "second", home_ / "read-only", "read-only", 1);
  ASSERT_EQ(reports.size(), 1u);
  const json outcome = probe_value(reports[0], "readOnly");
  EXPECT_EQ(outcome["offered"], "available");
  EXPECT_EQ(outcome["end"], "failed");
  // The package and its signature are the good ones, so the folder's permissions are what is left
  // to stop the installation.
  EXPECT_EQ(outcome["failure"]["kind"], "permission") << outcome;
  EXPECT_EQ(outcome["folder"], "unchanged");
}

}  // namespace
