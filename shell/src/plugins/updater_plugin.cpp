/*
 * Answers the page's two update commands, each by starting a coroutine that moves the network work
 * to the blocking pool and then settles the call. A check fetches the manifest and files any newer
 * release as a resource of the calling window; the page gets its id and passes it back to install.
 * The install downloads the package, verifies its signature and replaces the program's file. A
 * counter ties each offer to its check, and a flag admits one install at a time.
 */
#include "plugins/updater_plugin.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "framework/app.hpp"
#include "framework/args.hpp"
#include "framework/program_path.hpp"
#include "framework/runtime.hpp"
#include "plugins/fs_plugin.hpp"
#include "updater/https_client.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"

namespace zunta::plugins {

namespace {

using updater::Release;

// 1 MiB for the manifest and 512 MiB for the package. The body is collected in memory, so these
// limits also bound what a server can make this process hold.
constexpr std::uint64_t kManifestLimit = 1u << 20;
constexpr std::uint64_t kPackageLimit = 512ull << 20;
// Progress goes to the page in pieces of at least this size (and at the end).
constexpr std::size_t kProgressStep = 256 * 1024;

// An update that a check offered, held for the page by resource id.
class OfferedUpdate final : public fw::Resource {
 public:
  OfferedUpdate(Release release, std::uint64_t check) : release(std::move(release)), check(check) {}
  const Release release;
  const std::uint64_t check;  // which check offered it
};

// Has three meanings: an error, a release to offer, or neither, which means that nothing newer
// exists. The error must be looked at first.
struct CheckOutcome {
  std::string error;
  std::optional<Release> release;
};

class UpdaterPlugin final : public fw::Plugin {
 public:
  explicit UpdaterPlugin(UpdaterOptions options) : options_(std::move(options)) {}

  std::string name() const override { return "updater"; }

  fw::MaybeError initialize(fw::App& app) override {
    app_ = &app;
    const fw::Config& config = app.context().config;
    endpoint_ = config.updater_endpoint;
    pubkey_ = config.updater_pubkey;
    version_ = config.version;
    user_agent_ = config.product_name + "/" + config.version;
    return std::nullopt;
  }

  bool handle(std::string_view command, fw::Invoke& call) override {
    if (command == "check") {
      check(call);
    } else if (command == "download_and_install") {
      download_and_install(call);
    } else {
      return false;
    }
    return true;
  }

 private:
  // The settings that both requests share. The callers add the body limit, and the check also adds
  // a time limit for the whole request.
  updater::FetchOptions fetch_options() const {
    updater::FetchOptions o;
    o.connect_timeout = options_.connect_timeout;
    o.idle_timeout = options_.idle_timeout;
    o.extra_ca_file = options_.extra_ca_file;
    o.user_agent = user_agent_;
    return o;
  }

  // Blocks until the answer is in, so it must run on the blocking pool. A transport error is
  // passed on as it stands, while an unexpected status is worded as a manifest error.
  CheckOutcome check_now() const {
    if (endpoint_.empty()) return {updater::invalid_manifest("this build has no update address"), std::nullopt};
    updater::FetchOptions o = fetch_options();
    o.total_timeout = options_.check_timeout;
    o.body_limit = kManifestLimit;
    const updater::FetchResult answer = updater::https_get(endpoint_, o);
    if (!answer.error.empty()) return {answer.error, std::nullopt};
    if (answer.status == 204) return {};  // the server's way of saying there is nothing newer
    if (answer.status == 404) return {updater::invalid_manifest("the server answered 404 not found"), std::nullopt};
    if (answer.status != 200) {
      return {updater::invalid_manifest("the server answered " + std::to_string(answer.status)), std::nullopt};
    }
    updater::ManifestResult manifest = updater::read_manifest(answer.body, version_);
    return {std::move(manifest.error), std::move(manifest.release)};
  }

  void check(fw::Invoke& call) {
    // Every check makes the handles of earlier ones stale: only the latest check's offer installs.
    const std::uint64_t id = ++checks_;
    // The lambda captures nothing and takes its state as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    fw::runtime().spawn([](UpdaterPlugin* self, std::uint64_t id, std::string window,
                           fw::InvokeResolver resolver) -> fw::asio::awaitable<void> {
      auto work = [self] { return self->check_now(); };
      std::optional<CheckOutcome> outcome = co_await fw::runtime().run_blocking(std::move(work));
      // An empty optional means that the work itself gave no result, unlike an outcome whose error
      // says why the check failed.
      if (!outcome) co_return resolver.reject("the update check failed unexpectedly");
      if (!outcome->error.empty()) co_return resolver.reject(outcome->error);
      if (!outcome->release) co_return resolver.resolve(nullptr);
      const Release& release = *outcome->release;
      // Filed under the window that asked; download_and_install looks it up with the label of its
      // own caller.
      const fw::ResourceId rid = self->app_->resources().add(window, std::make_shared<OfferedUpdate>(release, id));
      nlohmann::json answer = {{"rid", rid},
                               {"currentVersion", self->version_},
                               {"version", release.version},
                               {"date", release.date ? nlohmann::json(*release.date) : nlohmann::json(nullptr)},
                               {"body", release.notes}};
      resolver.resolve(answer);
    }(this, id, call.window_label, call.resolver));
  }

  // Download, check, install; "" on success. Runs on the blocking pool.
  std::string install_now(const Release& release, const std::optional<fw::Channel>& events) const {
    // A path set in the options wins over the program's own file.
    const auto program = options_.program.empty() ? fw::program_path() : std::optional(options_.program);
    if (!program) return "the update cannot be installed: the program's own file is not known";
    std::string error;
    // The key and the signature are parsed before the download, so a malformed one fails without
    // fetching up to 512 MiB.
    const auto key = updater::parse_public_key(pubkey_, error);
    if (!key) return error;
    const auto signature = updater::parse_signature(release.signature, error);
    if (!signature) return error;

    // Bytes received but not yet reported. With 300,000 bytes in pieces of 65,536, the fourth
    // piece reaches 262,144 and sends one message; the other 37,856 go out after the download.
    std::size_t unsent = 0;
    const auto send = [&events](const nlohmann::json& message) {
      if (events) events->send(message);
    };
    // The options hold references to locals of this method, which works because https_get returns
    // only when the transfer is over.
    updater::FetchOptions o = fetch_options();
    o.body_limit = kPackageLimit;
    o.on_start = [&send](std::optional<std::uint64_t> length) {
      send({{"event", "Started"},
            {"data", {{"contentLength", length ? nlohmann::json(*length) : nlohmann::json(nullptr)}}}});
    };
    o.on_chunk = [&send, &unsent](std::size_t n) {
      unsent += n;
      if (unsent < kProgressStep) return;
      send({{"event", "Progress"}, {"data", {{"chunkLength", unsent}}}});
      unsent = 0;
    };
    const updater::FetchResult answer = updater::https_get(release.url, o);
    if (!answer.error.empty()) return answer.error;
    if (answer.status == 404) return "the update package was not found on the server (404)";
    if (answer.status != 200) {
      return "the update package could not be downloaded: the server answered " + std::to_string(answer.status);
    }
    if (unsent > 0) send({{"event", "Progress"}, {"data", {{"chunkLength", unsent}}}});
    // Means only that the download has ended. The signature check and the replacement follow, so
    // the command can still be rejected after this event.
    send({{"event", "Finished"}});

    // Nothing reaches the program's folder before the signature holds for these very bytes.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(answer.body.data()),
                                              answer.body.size());
    if (auto bad = updater::verify(*key, *signature, bytes)) return *bad;
    if (auto failed = write_whole_file(program->string(), bytes); !failed.empty()) {
      return "the update could not be installed beside the program: " + failed;
    }
    return {};
  }

  void download_and_install(fw::Invoke& call) {
    fw::Args args(call);
    std::uint32_t rid = 0;
    std::optional<fw::Channel> events;
    if (!args.get("rid", rid) || !args.channel("onEvent", events)) return call.resolver.reject(args.error());
    auto update = app_->resources().get<OfferedUpdate>(call.window_label, rid);
    if (!update) return call.resolver.reject("this update is no longer offered: check for updates again");
    // The counter rises when a check starts, not when it ends: once check 2 has begun, an offer
    // from check 1 is refused even if check 2 later fails.
    if (update->check != checks_.load()) {
      return call.resolver.reject("this update comes from an earlier check: check for updates again");
    }
    // One install at a time: a second would race the first for the program's file.
    if (installing_.exchange(true)) return call.resolver.reject("an update is already being installed");
    fw::runtime().spawn([](UpdaterPlugin* self, std::shared_ptr<OfferedUpdate> update,
                           std::optional<fw::Channel> events, fw::InvokeResolver resolver) -> fw::asio::awaitable<void> {
      // The captured shared pointer keeps the release alive while the worker reads it, whatever
      // happens to the resource entry meanwhile.
      auto work = [self, update, events] { return self->install_now(update->release, events); };
      std::optional<std::string> failed = co_await fw::runtime().run_blocking(std::move(work));
      // Cleared on success and failure alike, and before the page is answered, so that it can try
      // again as soon as it hears of a rejection.
      self->installing_ = false;
      if (!failed) co_return resolver.reject("the update could not be installed: an unexpected failure");
      if (!failed->empty()) co_return resolver.reject(*failed);
      resolver.resolve(nullptr);
    }(this, std::move(update), std::move(events), call.resolver));
  }

  UpdaterOptions options_;
  fw::App* app_ = nullptr;
  // These four strings are written in initialize and only read afterwards, also from the blocking
  // pool. Changing them later would need a lock.
  std::string endpoint_;
  std::string pubkey_;
  std::string version_;
  std::string user_agent_;
  std::atomic<std::uint64_t> checks_{0};
  std::atomic<bool> installing_{false};
};

}  // namespace

std::unique_ptr<fw::Plugin> make_updater_plugin(UpdaterOptions options) {
  return std::make_unique<UpdaterPlugin>(std::move(options));
}

}  // namespace zunta::plugins
