// Rate of a simple authenticated select through the stand-in (HTTP, JWT, request transaction,
// RLS, JSON) against the same query sent straight to PostgreSQL: the statements the stand-in sends
// for that request (the caller's role and claims, then the select that answers JSON, in one round
// trip), and, for reference, the bare select on a connection whose role and claims were set once.
// Then the same select through the stand-in while other clients keep sending writes that
// row-level security refuses, against the select alone: a refused write must not hold up the
// loops that serve the reads. Prints the figures, then one RESULT line per goal.
//
//   backend_bench --settings <profile>/settings.json --runtime <profile>/runtime.json
//                 [--seconds 5] [--connections 8] [--writers 2] [--write-pause-ms 2] [--max 1000000]
#include <algorithm>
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
#include <functional>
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
  int writers = 2;
  int write_pause_ms = 2;
  long max = 1000000;
};

struct Outcome {
  long done = 0;
  long failed = 0;
  double seconds = 0;
  std::vector<double> latencies_ms;
  double rate() const { return seconds > 0 ? done / seconds : 0; }
  double p99_ms() const {
    if (latencies_ms.empty()) return 0;
    std::vector<double> all = latencies_ms;
    const auto at = all.begin() + static_cast<std::ptrdiff_t>((all.size() - 1) * 99 / 100);
    std::nth_element(all.begin(), at, all.end());
    return *at;
  }
  void add(const Outcome& more) {
    done += more.done;
    failed += more.failed;
    seconds += more.seconds;
    latencies_ms.insert(latencies_ms.end(), more.latencies_ms.begin(), more.latencies_ms.end());
  }
};

// Runs `work` on `threads` threads until the time or the count is used up, timing every step.
template <typename Make>
Outcome drive(const Options& o, Make make_worker, std::chrono::seconds duration) {
  std::atomic<long> done{0}, failed{0};
  std::atomic<bool> stop{false};
  const auto start = Clock::now();
  const auto deadline = start + duration;
  std::vector<std::vector<double>> latencies(o.connections);
  std::vector<std::thread> threads;
  for (int i = 0; i < o.connections; ++i) {
    threads.emplace_back([&, i] {
      auto step = make_worker(i);
      auto& mine = latencies[i];
      // Each thread looks at the clock every 64 of its own steps, failed ones included.
      for (unsigned long steps = 1; !stop.load(std::memory_order_relaxed); ++steps) {
        const auto begun = Clock::now();
        const bool ok = step();
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
        if (ok) {
          if (done.fetch_add(1, std::memory_order_relaxed) + 1 >= o.max) stop = true;
        } else {
          failed.fetch_add(1, std::memory_order_relaxed);
        }
        if ((steps & 63) == 0 && Clock::now() >= deadline) stop = true;
      }
    });
  }
  for (auto& t : threads) t.join();
  Outcome out{done.load(), failed.load(), std::chrono::duration<double>(Clock::now() - start).count(), {}};
  for (const auto& l : latencies) out.latencies_ms.insert(out.latencies_ms.end(), l.begin(), l.end());
  return out;
}

// `step` on `count` threads, over and over with `pause` between steps, for as long as this lives.
class Background {
 public:
  Background(int count, std::chrono::milliseconds pause, const std::function<std::function<bool()>(int)>& make) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, pause, step = make(i)] {
        while (!stop_.load(std::memory_order_relaxed)) {
          (step() ? done_ : failed_).fetch_add(1, std::memory_order_relaxed);
          if (pause.count() > 0) std::this_thread::sleep_for(pause);
        }
      });
    }
  }
  ~Background() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  long done() const { return done_.load(); }
  long failed() const { return failed_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> done_{0}, failed_{0};
  std::vector<std::thread> threads_;
};

// One keep-alive HTTP connection to the stand-in sending the same request; true when the answer
// has the expected status and, if given, holds `expect`.
std::function<bool()> http_client(const std::string& host, const std::string& port, bhttp::request<bhttp::string_body> req,
                                  bhttp::status status, std::string expect) {
  auto ioc = std::make_shared<net::io_context>();
  auto stream = std::make_shared<beast::tcp_stream>(*ioc);
  net::ip::tcp::resolver resolver(*ioc);
  stream->connect(resolver.resolve(host, port));
  stream->socket().set_option(net::ip::tcp::no_delay(true));
  auto buffer = std::make_shared<beast::flat_buffer>();
  req.set(bhttp::field::host, host);
  req.keep_alive(true);
  req.prepare_payload();
  return [ioc, stream, buffer, req, status, expect]() mutable {
    bhttp::write(*stream, req);
    bhttp::response<bhttp::string_body> res;
    bhttp::read(*stream, *buffer, res);
    return res.result() == status && (expect.empty() || res.body().find(expect) != std::string::npos);
  };
}

// The goal lines: `RESULT <what> <measured> <goal> met|short`.
void result(const char* what, double measured, const char* relation, double goal) {
  const bool met = std::string(relation) == ">=" ? measured >= goal : measured <= goal;
  std::printf("RESULT %s %.2f %s%.2f %s\n", what, measured, relation, goal, met ? "met" : "short");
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
    else if (key == "--writers") o.writers = std::clamp(std::stoi(value), 1, 64);
    else if (key == "--write-pause-ms") o.write_pause_ms = std::clamp(std::stoi(value), 0, 1000);
    else if (key == "--max") o.max = std::clamp(std::stol(value), 1l, 10'000'000l);
  }
  if (o.settings_path.empty() || o.runtime_path.empty()) {
    std::cerr << "usage: backend_bench --settings <settings.json> --runtime <runtime.json> [--seconds N] "
                 "[--connections N] [--writers N] [--write-pause-ms N] [--max N]\n";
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
    // Writes of the signed-in user need the current terms accepted, if any are published.
    admin.exec(
        "insert into public.legal_acceptances (user_id, document, version, content_sha256, source) "
        "select $1, t.document, t.version, t.content_sha256, 'app' from access.current_terms() t "
        "where t.version is not null", {user_id});
    const std::string target = "/rest/v1/projects?select=id,name&id=eq." + project_id;

    const auto select_client = [&](int) {
      bhttp::request<bhttp::string_body> req{bhttp::verb::get, target, 11};
      req.set("apikey", settings.publishable_key);
      req.set(bhttp::field::authorization, "Bearer " + token);
      return http_client(host, port, std::move(req), bhttp::status::ok, project_id);
    };
    // A project owned by someone else: row-level security refuses it, the transaction rolls back.
    const auto strangers = admin.exec("select gen_random_uuid()::text, gen_random_uuid()::text");
    const std::string refused_body =
        nlohmann::json{{"id", strangers.get(0, 0)}, {"owner_id", strangers.get(0, 1)}, {"name", "Refused"}}.dump();
    const auto refused_writer = [&](int) {
      bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/rest/v1/projects", 11};
      req.set("apikey", settings.publishable_key);
      req.set(bhttp::field::authorization, "Bearer " + token);
      req.set(bhttp::field::content_type, "application/json");
      req.body() = refused_body;
      return http_client(host, port, std::move(req), bhttp::status::forbidden, "42501");
    };

    const Outcome server = drive(o, select_client, std::chrono::seconds(o.seconds));
    // Alone and beside the writers in alternating one-second rounds, so a machine whose load
    // drifts weighs on both alike.
    Outcome alone, beside;
    long refused = 0, refused_failed = 0;
    for (int round = 0; round < o.seconds; ++round) {
      alone.add(drive(o, select_client, std::chrono::seconds(1)));
      Background writers(o.writers, std::chrono::milliseconds(o.write_pause_ms), refused_writer);
      beside.add(drive(o, select_client, std::chrono::seconds(1)));
      refused += writers.done();
      refused_failed += writers.failed();
    }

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
    }, std::chrono::seconds(o.seconds));

    const Outcome direct = drive(o, [&](int) {
      auto conn = std::make_shared<db::Connection>(request_options);
      conn->exec("select set_config('role', 'authenticated', false), set_config('request.jwt.claims', $1, false)",
                 {claims.dump()});
      return [conn, project_id]() {
        const auto r = conn->exec("select id, name from public.projects where id = $1", {project_id});
        return r.rows() == 1;
      };
    }, std::chrono::seconds(o.seconds));

    admin.exec("delete from auth.users where id = $1", {user_id});  // the project goes with its owner

    const auto ratio = [&](const Outcome& base) { return base.rate() > 0 ? server.rate() / base.rate() : 0; };
    const double beside_rate = alone.rate() > 0 ? beside.rate() / alone.rate() : 0;
    const double beside_p99 = alone.p99_ms() > 0 ? beside.p99_ms() / alone.p99_ms() : 0;
    std::printf("select of one project by id, %d connections, up to %d s each\n", o.connections, o.seconds);
    std::printf("  through the stand-in:                   %9.0f requests/s (%ld done, %ld failed)\n", server.rate(),
                server.done, server.failed);
    std::printf("  its statements straight to PostgreSQL:  %9.0f requests/s (%ld done, %ld failed)\n", same.rate(),
                same.done, same.failed);
    std::printf("  bare select, identity set once:         %9.0f queries/s  (%ld done, %ld failed)\n", direct.rate(),
                direct.done, direct.failed);
    std::printf("  ratio to its statements: %.2f (goal: at least 0.50)\n", ratio(same));
    std::printf("  ratio to the bare select: %.2f\n", ratio(direct));
    std::printf("the same select through the stand-in, alone and beside %d clients sending writes that row-level\n"
                "security refuses (%d ms between a client's writes), in alternating rounds of one second\n",
                o.writers, o.write_pause_ms);
    std::printf("  alone:                                  %9.0f requests/s (%ld done, %ld failed), p99 %.3f ms\n",
                alone.rate(), alone.done, alone.failed, alone.p99_ms());
    std::printf("  beside refused writes:                  %9.0f requests/s (%ld done, %ld failed), p99 %.3f ms\n",
                beside.rate(), beside.done, beside.failed, beside.p99_ms());
    std::printf("  refused writes meanwhile:               %9.0f requests/s (%ld refused, %ld otherwise)\n",
                beside.seconds > 0 ? refused / beside.seconds : 0, refused, refused_failed);
    std::printf("  rate to the select alone: %.2f (goal: at least 0.80); p99 to the select alone: %.2f (goal: at most 2)\n",
                beside_rate, beside_p99);
    result("select-through-stand-in-to-its-statements-rate", ratio(same), ">=", 0.5);
    result("select-beside-refused-writes-to-alone-rate", beside_rate, ">=", 0.8);
    result("select-beside-refused-writes-to-alone-p99", beside_p99, "<=", 2.0);
    const bool clean = server.failed == 0 && same.failed == 0 && direct.failed == 0 && alone.failed == 0 && beside.failed == 0 &&
                       refused > 0 && refused_failed == 0;
    return clean ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "backend_bench: " << e.what() << std::endl;
    return 1;
  }
}
