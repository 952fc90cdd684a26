// Rate of a simple authenticated select through the stand-in (HTTP, JWT, request transaction,
// RLS, JSON) against the same query sent straight to PostgreSQL: the statements the stand-in sends
// for that request (the caller's role and claims, then the select that answers JSON, in one round
// trip), and, for reference, the bare select on a connection whose role and claims were set once.
// A benchmark, not a test: it prints the rates and the ratios.
//
//   backend_bench --settings <profile>/settings.json --runtime <profile>/runtime.json
//                 [--seconds 5] [--connections 8] [--max 1000000]
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/crypto.hpp"
#include "core/jwt.hpp"
#include "core/settings.hpp"
#include "db/db.hpp"
#include "db/schema.hpp"
#include "rest/query.hpp"
#include "rest/sql.hpp"

namespace {

using namespace zunta::backend;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string settings_path, runtime_path;
  int seconds = 5;
  int connections = 8;
  long max = 1000000;
};

struct Outcome {
  long done = 0;
  long failed = 0;
  double seconds = 0;
  double rate() const { return seconds > 0 ? done / seconds : 0; }
};

// Runs `work` on `threads` threads until the time or the count is used up.
template <typename Make>
Outcome drive(const Options& o, Make make_worker) {
  std::atomic<long> done{0}, failed{0};
  std::atomic<bool> stop{false};
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::seconds(o.seconds);
  std::vector<std::thread> threads;
  for (int i = 0; i < o.connections; ++i) {
    threads.emplace_back([&, i] {
      auto step = make_worker(i);
      // Each thread looks at the clock every 64 of its own steps, failed ones included.
      for (unsigned long steps = 1; !stop.load(std::memory_order_relaxed); ++steps) {
        if (step()) {
          if (done.fetch_add(1, std::memory_order_relaxed) + 1 >= o.max) stop = true;
        } else {
          failed.fetch_add(1, std::memory_order_relaxed);
        }
        if ((steps & 63) == 0 && Clock::now() >= deadline) stop = true;
      }
    });
  }
  for (auto& t : threads) t.join();
  return {done.load(), failed.load(), std::chrono::duration<double>(Clock::now() - start).count()};
}

// One request's statements as the stand-in sends them; true when the answer names the project.
net::awaitable<bool> select_as_the_server(db::Connection& conn, const db::Identity& identity, const rest::Statement& statement,
                                          const std::string& project_id) {
  const db::Result r = co_await db::RequestTx::read_once(conn, identity, statement.sql, statement.params);
  co_return r.rows() == 1 && r.get(0, 2).find(project_id) != std::string_view::npos;
}

nlohmann::json read_json(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + " cannot be read (is the backend test profile running?)");
  return nlohmann::json::parse(in);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--settings") o.settings_path = value;
    else if (key == "--runtime") o.runtime_path = value;
    else if (key == "--seconds") o.seconds = std::clamp(std::stoi(value), 1, 60);
    else if (key == "--connections") o.connections = std::clamp(std::stoi(value), 1, 64);
    else if (key == "--max") o.max = std::clamp(std::stol(value), 1l, 10'000'000l);
  }
  if (o.settings_path.empty() || o.runtime_path.empty()) {
    std::cerr << "usage: backend_bench --settings <settings.json> --runtime <runtime.json> [--seconds N] "
                 "[--connections N] [--max N]\n";
    return 2;
  }
  try {
    crypto::init();
    const Settings settings = load_settings(o.settings_path);
    const std::string api_url = read_json(o.runtime_path).at("apiUrl").get<std::string>();
    const auto colon = api_url.rfind(':');
    const std::string host = api_url.substr(7, colon - 7), port = api_url.substr(colon + 1);
    if (host != "127.0.0.1" && host != "localhost") throw std::runtime_error("the benchmark only talks to loopback");

    // The server's connections, named so the bench's sessions stand apart in pg_stat_activity.
    db::ConnectionOptions admin_options = db::admin_connection(settings);
    db::ConnectionOptions request_options = db::request_connection(settings);
    admin_options.application_name = request_options.application_name = "zunta-backend-bench";

    // One account with one project, removed at the end.
    db::Connection admin(admin_options);
    const std::string user_id(admin.exec(
        "insert into auth.users (email, encrypted_password, email_confirmed_at) "
        "values ('bench-' || gen_random_uuid() || '@example.com', 'not-a-hash', now()) returning id").get(0, 0));
    const std::string project_id(admin.exec(
        "insert into public.projects (id, owner_id, name) values (gen_random_uuid(), $1, 'Bench') returning id",
        {user_id}).get(0, 0));
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const nlohmann::json claims = {{"sub", user_id}, {"role", "authenticated"}, {"aud", "authenticated"},
                                   {"exp", now + 3600}, {"iat", now}, {"session_id", user_id}};
    const std::string token = jwt::sign(claims, settings.jwt_secret);
    const std::string target = "/rest/v1/projects?select=id,name&id=eq." + project_id;

    const Outcome server = drive(o, [&](int) {
      auto ioc = std::make_shared<net::io_context>();
      auto stream = std::make_shared<beast::tcp_stream>(*ioc);
      net::ip::tcp::resolver resolver(*ioc);
      stream->connect(resolver.resolve(host, port));
      stream->socket().set_option(net::ip::tcp::no_delay(true));
      auto buffer = std::make_shared<beast::flat_buffer>();
      bhttp::request<bhttp::empty_body> req{bhttp::verb::get, target, 11};
      req.set(bhttp::field::host, host);
      req.set("apikey", settings.publishable_key);
      req.set(bhttp::field::authorization, "Bearer " + token);
      req.keep_alive(true);
      return [ioc, stream, buffer, req, project_id]() mutable {
        bhttp::write(*stream, req);
        bhttp::response<bhttp::string_body> res;
        bhttp::read(*stream, *buffer, res);
        return res.result() == bhttp::status::ok && res.body().find(project_id) != std::string::npos;
      };
    });

    // The statement the stand-in builds for that request, from the same parser and builder.
    const auto schema = db::load_schema(admin, "public");
    const auto* projects = schema->relation("projects");
    if (!projects) throw std::runtime_error("public.projects is missing");
    const auto query = std::get<rest::Query>(rest::parse_query({{"select", "id,name"}, {"id", "eq." + project_id}}));
    const auto statement = std::get<rest::Statement>(rest::build_read(*projects, query, {}));
    const db::Identity identity{"authenticated", claims.dump(), user_id};

    const Outcome same = drive(o, [&](int) {
      auto ioc = std::make_shared<net::io_context>(1);
      auto conn = std::make_shared<db::Connection>(request_options);
      conn->attach(ioc->get_executor());
      return [ioc, conn, &identity, &statement, project_id]() {
        auto answer = net::co_spawn(*ioc, select_as_the_server(*conn, identity, statement, project_id), net::use_future);
        ioc->restart();
        ioc->run();
        return answer.get();
      };
    });

    const Outcome direct = drive(o, [&](int) {
      auto conn = std::make_shared<db::Connection>(request_options);
      conn->exec("select set_config('role', 'authenticated', false), set_config('request.jwt.claims', $1, false)",
                 {claims.dump()});
      return [conn, project_id]() {
        const auto r = conn->exec("select id, name from public.projects where id = $1", {project_id});
        return r.rows() == 1;
      };
    });

    admin.exec("delete from auth.users where id = $1", {user_id});  // the project goes with its owner

    const auto ratio = [&](const Outcome& base) { return base.rate() > 0 ? server.rate() / base.rate() : 0; };
    std::printf("select of one project by id, %d connections, up to %d s each\n", o.connections, o.seconds);
    std::printf("  through the stand-in:                   %9.0f requests/s (%ld done, %ld failed)\n", server.rate(),
                server.done, server.failed);
    std::printf("  its statements straight to PostgreSQL:  %9.0f requests/s (%ld done, %ld failed)\n", same.rate(),
                same.done, same.failed);
    std::printf("  bare select, identity set once:         %9.0f queries/s  (%ld done, %ld failed)\n", direct.rate(),
                direct.done, direct.failed);
    std::printf("  ratio to its statements: %.2f (goal: at least 0.50)\n", ratio(same));
    std::printf("  ratio to the bare select: %.2f\n", ratio(direct));
    return server.failed == 0 && same.failed == 0 && direct.failed == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "backend_bench: " << e.what() << std::endl;
    return 1;
  }
}
