/*
 * Starts the backend and wires its parts together. serve prepares the database as administrator,
 * reads the schema, tries the request login, then builds the pools, the services and two HTTP
 * servers on one set of event loops. Requests on the API port pass through ApiService, which
 * checks the key and forwards to auth, REST or realtime; WebSocket switches go through
 * RealtimeUpgrades and the file port through FileService. These adapters hold plain references, so
 * the services must live as long as the servers use them. migrate_only and publish_terms run the
 * same database preparation and return without listening.
 */
#include "app.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "auth/auth_api.hpp"
#include "core/crypto.hpp"
#include "core/limits.hpp"
#include "db/db.hpp"
#include "db/migrations.hpp"
#include "db/schema.hpp"
#include "files/file_api.hpp"
#include "http/server.hpp"
#include "realtime/service.hpp"
#include "rest/rest_api.hpp"

namespace zunta::backend {

namespace {

using http::Request;
using http::Response;
namespace net = boost::asio;

#ifndef ZUNTA_MIGRATIONS_DIR
// Relative, so without a build-time definition the directory is looked up from the process's
// working directory.
#define ZUNTA_MIGRATIONS_DIR "migrations"
#endif

std::filesystem::path migrations_dir(const Settings& s) {
  return s.migrations_dir.empty() ? std::filesystem::path(ZUNTA_MIGRATIONS_DIR) : s.migrations_dir;
}

// substr clamps its count, so a string shorter than the prefix compares unequal instead of
// throwing.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Routes after the /auth/v1, /rest/v1 or /realtime/v1 prefix; the key must match except on the
// links people open from a mail (no client adds headers there).
class ApiService : public http::Service {
 public:
  ApiService(const Settings& settings, auth::AuthApi& auth, rest::RestApi& rest, realtime::Service& realtime)
      : settings_(settings), auth_(auth), rest_(rest), realtime_(realtime) {}

  // Chooses the body limit from the path prefix alone, before any key check. Paths that match
  // neither prefix, unknown ones included, get the auth limit.
  std::variant<http::BodyPlan, Response> plan(const Request& head) override {
    if (starts_with(head.path, "/rest/v1/")) return http::BodyPlan{http::BodyPlan::Kind::memory, limits::kRestBodyBytes, {}};
    if (starts_with(head.path, "/realtime/v1/")) {
      return http::BodyPlan{http::BodyPlan::Kind::memory, limits::kRealtimeBroadcastBodyBytes, {}};
    }
    return http::BodyPlan{http::BodyPlan::Kind::memory, limits::kAuthBodyBytes, {}};
  }

  Response too_large(const Request& head, std::uint64_t limit) override {
    const std::string message = "The request body is larger than " + std::to_string(limit) + " bytes";
    // REST errors carry code, message, details and hint, as in database_unavailable; every other
    // path gets the auth error fields.
    if (starts_with(head.path, "/rest/v1/")) {
      return Response::json(413, {{"code", "PGRST413"}, {"message", message}, {"details", nullptr}, {"hint", nullptr}});
    }
    return Response::json(413, {{"code", "request_too_large"}, {"error_code", "request_too_large"}, {"msg", message},
                                {"message", message}});
  }

  net::awaitable<Response> handle(Request& request) override {
    const std::string_view path = request.path;
    // Only the GET form goes without a key; POST to the same path still needs one.
    const bool open_link = path == "/auth/v1/verify" && request.method == "GET";
    const bool health = path == "/health" || path == "/auth/v1/health";
    // Answered here without touching a service or the database. The auth health path also skips
    // the key but is still routed to AuthApi.
    if (path == "/health") co_return Response::json(200, {{"status", "ok"}});
    if (!open_link && !health && !key_matches(request)) {
      co_return Response::json(401, {{"message", "Invalid API key"},
                                     {"hint", "Send the publishable key of this server in the apikey header."}});
    }
    try {
      // The cut keeps the leading slash that the services match on: "/auth/v1" is 8 characters, so
      // "/auth/v1/token" becomes "/token", while "/realtime/v1" takes 12.
      if (starts_with(path, "/auth/v1/")) co_return co_await auth_.handle(request, path.substr(8));
      if (starts_with(path, "/rest/v1/")) co_return co_await rest_.handle(request, path.substr(8));
      if (starts_with(path, "/realtime/v1/")) co_return co_await realtime_.handle(request, path.substr(12));
    } catch (const db::Error& e) {
      // Only an unreachable database becomes a 503; other database errors pass on to the caller of
      // handle.
      if (!e.unavailable()) throw;
      co_return database_unavailable(e);
    }
    // Comes after the key check, so an unknown path without a valid key answers 401 rather than
    // 404.
    co_return Response::json(404, {{"message", "Nothing answers " + std::string(path)}});
  }

 private:
  // The header wins; the query parameter is read only when the header is empty. The comparison
  // takes constant time so that its duration does not show how much of a guessed key was right.
  bool key_matches(const Request& request) const {
    std::string_view key = request.header("apikey");
    if (key.empty()) {
      if (const std::string* param = http::find_param(request.params, "apikey")) key = *param;
    }
    return crypto::equal_constant_time(key, settings_.publishable_key);
  }

  static Response database_unavailable(const db::Error& e) {
    return Response::json(503, {{"code", "PGRST000"}, {"message", "The database is not available"},
                                {"details", e.what()}, {"hint", "Start it with scripts/run or scripts/test"}});
  }

  const Settings& settings_;
  auth::AuthApi& auth_;
  rest::RestApi& rest_;
  realtime::Service& realtime_;
};

// The WebSocket of /realtime/v1 on the API port: its key and vsn are checked before the switch.
class RealtimeUpgrades : public http::Upgrades {
 public:
  explicit RealtimeUpgrades(realtime::Service& realtime) : realtime_(realtime) {}
  // An exact match, so longer paths under /realtime/v1/ are left to ApiService as ordinary
  // requests.
  bool wants(const Request& head) const override { return head.path == realtime::Service::kSocketPath; }
  std::optional<Response> check(const Request& head) override { return realtime_.check_upgrade(head); }
  void take(net::ip::tcp::socket socket, boost::beast::http::request<boost::beast::http::empty_body> request,
            const Request& head) override {
    realtime_.accept(std::move(socket), std::move(request), head, head.loop);
  }

 private:
  realtime::Service& realtime_;
};

// Adapts FileApi to the server interface. Body plans, 413 answers and routing on the file port are
// all decided there, without ApiService's key check.
class FileService : public http::Service {
 public:
  explicit FileService(files::FileApi& api) : api_(api) {}
  std::variant<http::BodyPlan, Response> plan(const Request& head) override { return api_.plan(head); }
  Response too_large(const Request& head, std::uint64_t limit) override { return api_.too_large(head, limit); }
  net::awaitable<Response> handle(Request& request) override { return api_.handle(request); }

 private:
  files::FileApi& api_;
};

std::string local_url(const Settings& s, unsigned short port) {
  const bool v6 = s.listen_address.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + s.listen_address + "]" : s.listen_address) + ":" + std::to_string(port);
}

// Connects as the administrator, or explains why not in one line.
std::unique_ptr<db::Connection> connect_admin(const Settings& settings) {
  try {
    return std::make_unique<db::Connection>(db::admin_connection(settings));
  } catch (const db::Error& e) {
    std::cerr << "zunta-backend: " << e.what()
              << "\nzunta-backend: is the database running? scripts/run and scripts/test start it "
                 "(scripts/lib/backend.sh)."
              << std::endl;
    return nullptr;
  }
}

// Returns the open administrator connection for further use, or null once the reason has been
// printed, so callers only turn null into an exit code.
std::unique_ptr<db::Connection> prepare_database(const Settings& settings) {
  auto admin = connect_admin(settings);
  if (!admin) return nullptr;
  try {
    const auto applied = db::migrate(*admin, migrations_dir(settings));
    for (const auto& version : applied) std::cerr << "zunta-backend: applied migration " << version << std::endl;
    // Set on each start, so a password changed in the settings is in place before serve tries the
    // request login.
    db::set_authenticator_password(*admin, settings.database.authenticator_password);
  } catch (const std::exception& e) {
    std::cerr << "zunta-backend: " << e.what() << std::endl;
    return nullptr;
  }
  return admin;
}

}  // namespace

int migrate_only(const Settings& settings) { return prepare_database(settings) ? 0 : 1; }

// Migrations run first here too. The values travel as bound parameters, not as part of the SQL
// text.
int publish_terms(const Settings& settings, const std::string& version, const std::string& content_sha256) {
  auto admin = prepare_database(settings);
  if (!admin) return 1;
  try {
    admin->exec("select admin.publish_terms($1, $2)", {version, content_sha256});
  } catch (const db::Error& e) {
    std::cerr << "zunta-backend: cannot publish terms version " << version << ": " << e.what() << std::endl;
    return 1;
  }
  std::cout << "published terms version " << version << std::endl;
  return 0;
}

int serve(const Settings& settings) {
  crypto::init();
  auto admin = prepare_database(settings);
  if (!admin) return 1;
  std::shared_ptr<const db::SchemaCache> schema;
  try {
    // Read once through the administrator connection; RestApi later shares this same snapshot.
    schema = db::load_schema(*admin, "public");
  } catch (const std::exception& e) {
    std::cerr << "zunta-backend: cannot read the schema: " << e.what() << std::endl;
    return 1;
  }
  // The administrator connection is no longer needed, since the pools below open their own.
  admin.reset();

  try {
    db::Connection probe(db::request_connection(settings));  // fail now, not at the first request
  } catch (const db::Error& e) {
    std::cerr << "zunta-backend: the request role cannot log in: " << e.what() << std::endl;
    return 1;
  }

  http::Loops loops(static_cast<std::size_t>(settings.threads));
  // The wait for a pooled connection outlasts one full connect attempt: a timeout of 5 seconds
  // gives 5 * 1000 + 5000 = 10000 ms.
  const auto wait = std::chrono::milliseconds(settings.database.connect_timeout_seconds * 1000 + 5000);
  // Divides pool_size over the loops, rounding up, with at least 2 each: 10 over 4 loops gives (10
  // + 3) / 4 = 3, while 3 over 4 gives 1 and is raised to 2. The total can therefore exceed
  // pool_size.
  const std::size_t per_loop = std::max<std::size_t>(
      2, (static_cast<std::size_t>(settings.database.pool_size) + loops.size() - 1) / loops.size());
  // The auth service's connections; none is held while a password is hashed or checked.
  db::Pools admin_pools(db::admin_connection(settings), 4, loops.executors(), wait);
  db::Pools request_pools(db::request_connection(settings), per_loop, loops.executors(), wait);
  // Shared by the file, auth and realtime services for work that would otherwise hold up an event
  // loop.
  net::thread_pool blocking(4);

  std::unique_ptr<http::Server> api_server, file_server;
  auto file_api = std::make_unique<files::FileApi>(settings, request_pools, admin_pools, blocking.get_executor(), "");
  std::unique_ptr<auth::AuthApi> auth_api;
  std::unique_ptr<rest::RestApi> rest_api;
  auto realtime_service = std::make_unique<realtime::Service>(settings, request_pools, admin_pools, loops.executors(),
                                                      blocking.get_executor());
  realtime_service->start();
  std::shared_ptr<ApiService> api_service;
  std::string api_url, file_url;
  try {
    // The file service's addresses need its bound port, so it binds first.
    auto file_service = std::make_shared<FileService>(*file_api);
    file_server = std::make_unique<http::Server>(loops, settings.listen_address, settings.file_port, file_service,
                                                 http::ServerOptions{settings.log_requests, "files"});
    // A configured address wins; otherwise the port is asked of the bound server, not taken from
    // the settings.
    file_url = settings.file_service_url.empty() ? local_url(settings, file_server->port()) : settings.file_service_url;
    file_api->set_public_url(file_url);

    auth_api = std::make_unique<auth::AuthApi>(settings, admin_pools, blocking.get_executor(), "");
    rest_api = std::make_unique<rest::RestApi>(settings, request_pools, schema);
    api_service = std::make_shared<ApiService>(settings, *auth_api, *rest_api, *realtime_service);
    api_server = std::make_unique<http::Server>(
        loops, settings.listen_address, settings.api_port, api_service,
        http::ServerOptions{settings.log_requests, "api", std::make_shared<RealtimeUpgrades>(*realtime_service)});
    api_url = settings.public_url.empty() ? local_url(settings, api_server->port()) : settings.public_url;
    // Links and the token issuer are built on this address, so it must be set before loops.run
    // below starts serving.
    auth_api->set_public_url(api_url);
  } catch (const std::exception& e) {
    std::cerr << "zunta-backend: cannot listen on " << settings.listen_address << ": " << e.what() << std::endl;
    return 1;
  }

  boost::asio::signal_set signals(loops.first(), SIGINT, SIGTERM);
  // Stopping the loops makes run return; the capture by reference holds because serve stays inside
  // run until then.
  signals.async_wait([&](const boost::system::error_code&, int) { loops.stop(); });

  file_api->resume_conversions(loops.executors().front());
  // Printed to stdout only once both ports are bound, so a script can wait for this line; failures
  // go to stderr.
  std::cout << "zunta-backend ready api=" << api_url << " files=" << file_url << std::endl;
  loops.run();
  // Requests still in flight hold leases on pools whose connections belong to the loops: neither
  // can be torn down before the other, so the process ends here and the system closes the rest.
  std::cout.flush();
  // _Exit runs no destructors and flushes no streams, hence the explicit flush just above.
  std::_Exit(0);
}

}  // namespace zunta::backend
