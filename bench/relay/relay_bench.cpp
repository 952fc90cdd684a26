// Relay benchmark: a bounded wrk load on loopback against the agent relay, whose page answers every
// request at once, and in the same run against a minimal echo server built on the same stack
// (Asio coroutines on the shared runtime, Beast HTTP/1, one request per connection). Prints
// requests per second and p50/p99 latency of both and their ratios, then checks that no request
// failed and that the relay's counters add up.
//
//   relay_bench [seconds] [connections]      (default 5 s; connections at most maxInflight, 8)
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "framework/runtime.hpp"
#include "mcp_relay/relay_state.hpp"
#include "support/relay_harness.hpp"

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using asio::experimental::as_tuple;
using asio::use_awaitable;
using json = nlohmann::json;
using namespace zunta;

// The page's relay limits (the agent host's values).
constexpr std::uint64_t kMaxInflight = 8;
// Passed unchanged to mcp_relay_start. The connection count in main is capped by the same
// kMaxInflight, so raising one raises the other.
const json kLimits = {{"maxBodyBytes", 524288}, {"maxResponseBytes", 2097152}, {"requestTimeoutMs", 100000},
                      {"maxInflight", kMaxInflight}};
// Goes into the wrk script inside a single-quoted Lua string, so it must hold no single quote,
// backslash or line break.
constexpr const char* kRequestBody = R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{}})";

// A page that answers every request at once through mcp_relay_respond, keeping nothing.
class InstantPage final : public fw::ChannelTarget {
 public:
  // Only a reference is kept, so the registry must outlive the page's last post; main declares it
  // before the page.
  explicit InstantPage(const fw::StateRegistry& states) : states_(states) {}
  // Only messages of type "request" are answered; other types are accepted and dropped. The parse
  // is told not to throw on malformed text.
  bool post(std::uint32_t, std::uint64_t, std::string json_text) override {
    const json message = json::parse(json_text, nullptr, false);
    if (message.value("type", "") == "request") {
      // The id ties the answer to its request. The request's own body goes back, as in
      // echo_connection, so both servers carry the same JSON in each direction.
      testsupport::respond_async(states_, message.at("id").get<std::uint64_t>(), 200,
                                 json::array({json::array({"content-type", "application/json"})}),
                                 message.at("body").get<std::string>());
    }
    return true;
  }

 private:
  const fw::StateRegistry& states_;
};

// The reference: read one request, echo its body, close. No checks, no page.
asio::awaitable<void> echo_connection(tcp::socket socket) {
  boost::beast::flat_buffer buffer;
  http::request<http::string_body> request;
  std::tuple<boost::system::error_code, std::size_t> read =
      co_await http::async_read(socket, buffer, request, as_tuple(use_awaitable));
  // as_tuple delivers errors as values, so a client that closes early or sends bad HTTP ends this
  // coroutine without an exception.
  if (std::get<0>(read)) co_return;
  http::response<http::string_body> response(http::status::ok, 11);
  response.set("content-type", "application/json");
  // Makes wrk open a new connection for every request, as it must with the relay; with keep-alive
  // here the two rates would not be comparable.
  response.set("connection", "close");
  response.body() = std::move(request.body());
  // Derives Content-Length from the body, so it has to come after the body is set.
  response.prepare_payload();
  co_await http::async_write(socket, response, as_tuple(use_awaitable));
  boost::system::error_code ignored;
  // Ends the sending side once the write is over, whether or not it succeeded; the socket itself
  // closes when the coroutine ends.
  socket.shutdown(tcp::socket::shutdown_send, ignored);
}

// Takes the acceptor as a shared pointer so that it stays alive while the loop is suspended in an
// accept. Any accept error ends the loop.
asio::awaitable<void> echo_server(std::shared_ptr<tcp::acceptor> acceptor) {
  for (;;) {
    // Each connection gets a strand of its own: its handlers never overlap, while separate
    // connections do not wait for one another's strand.
    const asio::any_io_executor strand = asio::make_strand(fw::runtime().executor());
    std::tuple<boost::system::error_code, tcp::socket> accepted =
        co_await acceptor->async_accept(strand, as_tuple(use_awaitable));
    if (std::get<0>(accepted)) co_return;
    asio::co_spawn(strand, echo_connection(std::move(std::get<1>(accepted))), asio::detached);
  }
}

// What one wrk run reported. A figure whose line is absent from the output stays zero; for
// `failed` that is the normal case, since wrk prints its error lines only when there are errors.
struct Load {
  bool ran = false;
  double requests_per_second = 0;
  double p50_ms = 0;
  double p99_ms = 0;
  std::uint64_t completed = 0;
  std::uint64_t failed = 0;  // socket errors and non-2xx answers
  std::string output;
};

// Brings wrk's latency units to one scale: "850" with "us" gives 0.85, "1.20" with "s" gives 1200,
// and "ms" passes through unchanged.
double milliseconds(const std::string& number, const std::string& unit) {
  const double value = std::atof(number.c_str());
  if (unit == "us") return value / 1000;
  if (unit == "s") return value * 1000;
  return value;
}

// Blocks until wrk exits, then picks the figures out of its text report. The servers keep
// answering meanwhile because they run on the runtime, not on this thread.
Load run_wrk(std::uint16_t port, int seconds, int connections, const std::filesystem::path& script) {
  Load load;
  // --latency makes wrk print the percentile lines parsed below, and 2>&1 puts its error text into
  // `output`, which main shows when a run fails.
  const std::string command = "wrk -t2 -c" + std::to_string(connections) + " -d" + std::to_string(seconds) +
                              "s --latency -s " + script.string() + " http://127.0.0.1:" + std::to_string(port) +
                              "/mcp 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return load;
  char chunk[4096];
  while (std::fgets(chunk, sizeof chunk, pipe)) load.output += chunk;
  // popen succeeds even when the shell cannot find wrk; that shows only here, as a non-zero exit
  // status.
  load.ran = pclose(pipe) == 0;
  std::smatch m;
  if (std::regex_search(load.output, m, std::regex(R"(Requests/sec:\s+([\d.]+))"))) {
    load.requests_per_second = std::atof(m[1].str().c_str());
  }
  // The leading line break and spaces tie the match to a row of the latency table: "     50%
  // 1.25ms" yields "1.25" and "ms".
  if (std::regex_search(load.output, m, std::regex(R"(\n\s+50%\s+([\d.]+)(us|ms|s)\b)"))) load.p50_ms = milliseconds(m[1], m[2]);
  if (std::regex_search(load.output, m, std::regex(R"(\n\s+99%\s+([\d.]+)(us|ms|s)\b)"))) load.p99_ms = milliseconds(m[1], m[2]);
  if (std::regex_search(load.output, m, std::regex(R"((\d+) requests in)"))) load.completed = std::stoull(m[1]);
  if (std::regex_search(load.output, m, std::regex(R"(Non-2xx or 3xx responses:\s+(\d+))"))) load.failed += std::stoull(m[1]);
  if (std::regex_search(load.output, m,
                        std::regex(R"(Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+))"))) {
    // Group 0 is the whole match, so the counts start at 1. "connect 0, read 3, write 0, timeout
    // 1" adds 4 to any non-2xx answers already counted.
    for (int i = 1; i <= 4; ++i) load.failed += std::stoull(m[i]);
  }
  return load;
}

void print(const char* name, const Load& load) {
  std::printf("%-6s %10.0f req/s   p50 %8.3f ms   p99 %8.3f ms   (%llu requests, %llu failed)\n", name,
              load.requests_per_second, load.p50_ms, load.p99_ms, static_cast<unsigned long long>(load.completed),
              static_cast<unsigned long long>(load.failed));
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, which is raised to 1 second here.
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Held between 1 and kMaxInflight, so 12 becomes 8. Each wrk connection has one request open at
  // a time, which keeps the load within the relay's limit.
  const int connections =
      static_cast<int>(std::min<std::uint64_t>(argc > 2 ? std::max(1, std::atoi(argv[2])) : kMaxInflight, kMaxInflight));

  fw::StateRegistry states;
  states.manage(std::make_shared<relay::McpRelay>());
  auto page = std::make_shared<InstantPage>(states);

  const std::uint16_t relay_port = testsupport::free_port();
  const auto started = testsupport::command(
      states, "mcp_relay_start", {{"port", relay_port}, {"limits", kLimits}, {"onRequest", "__CHANNEL__:1"}}, page);
  // Registers the digest for the bearer token that the wrk script sends.
  const auto tokens =
      testsupport::command(states, "mcp_relay_set_tokens", {{"digests", json::array({testsupport::kTokenDigest})}});
  if (!started.ok || !tokens.ok) {
    std::fprintf(stderr, "the relay did not start: %s %s\n", started.value.dump().c_str(), tokens.value.dump().c_str());
    return 1;
  }

  // Port 0 lets the system pick a free port, read back below. The constructor already binds and
  // listens, so wrk can connect as soon as it starts.
  auto acceptor = std::make_shared<tcp::acceptor>(asio::make_strand(fw::runtime().executor()),
                                                  tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  const std::uint16_t echo_port = acceptor->local_endpoint().port();
  asio::co_spawn(acceptor->get_executor(), echo_server(acceptor), asio::detached);

  // The process id keeps benchmarks running side by side from overwriting each other's script.
  const auto script = std::filesystem::temp_directory_path() / ("relay-bench-" + std::to_string(getpid()) + ".lua");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before wrk reads it.
  std::ofstream(script) << "wrk.method = \"POST\"\n"
                        << "wrk.body = '" << kRequestBody << "'\n"
                        << "wrk.headers[\"Content-Type\"] = \"application/json\"\n"
                        << "wrk.headers[\"Authorization\"] = \"Bearer " << testsupport::kToken << "\"\n";

  std::printf("wrk, %d connections, %d s each, one request per connection (the relay closes after every answer)\n",
              connections, seconds);
  // The two runs follow each other, so the servers do not compete for the processor.
  const Load relay_load = run_wrk(relay_port, seconds, connections, script);
  const Load echo_load = run_wrk(echo_port, seconds, connections, script);
  // Removed before the results are checked, so a failed run leaves no script behind either.
  std::filesystem::remove(script);
  if (!relay_load.ran || !echo_load.ran) {
    std::fprintf(stderr, "wrk failed:\n%s\n%s\n", relay_load.output.c_str(), echo_load.output.c_str());
    return 1;
  }
  print("relay", relay_load);
  print("echo", echo_load);
  // The floor of 1e-9 avoids dividing by zero when a figure is missing. 12000 against 20000 req/s
  // prints 0.60; for throughput higher is better, for latency lower. The ratios do not affect the
  // exit code.
  std::printf("relay/echo: throughput %.2f, p50 %.2f, p99 %.2f\n",
              relay_load.requests_per_second / std::max(echo_load.requests_per_second, 1e-9),
              relay_load.p50_ms / std::max(echo_load.p50_ms, 1e-9), relay_load.p99_ms / std::max(echo_load.p99_ms, 1e-9));

  // Requests cut off when wrk stopped may still be on their way; let them end first.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const json counters = testsupport::command(states, "mcp_relay_stats", json::object()).value;
  testsupport::command(states, "mcp_relay_stop", json::object());
  std::printf("relay counters: %s\n", counters.dump().c_str());

  // Without the check on `completed`, a run that served nothing would pass with zero failures.
  bool ok = relay_load.failed == 0 && echo_load.failed == 0 && relay_load.completed > 0;
  // A missing counter reads as 0 here, whereas `timeouts` below defaults to 1 so that its absence
  // fails the check.
  const std::uint64_t requests = counters.value("requests", 0ull), forwarded = counters.value("forwarded", 0ull);
  const std::uint64_t cancelled = counters.value("cancelled", 0ull);
  // Every request forwarded, none refused or timed out; wrk's count misses only those it cut off at
  // the end (at most one per connection), which the relay cancelled.
  ok = ok && requests == forwarded && testsupport::accounted(counters) == forwarded && counters.value("timeouts", 1ull) == 0;
  // The first comparison guards the unsigned subtraction. With 1000 completed and 8 connections,
  // 1003 forwarded passes with a difference of 3, while 999 stops at the first test instead of
  // wrapping to a huge number.
  ok = ok && forwarded >= relay_load.completed && forwarded - relay_load.completed <= static_cast<std::uint64_t>(connections);
  ok = ok && cancelled <= static_cast<std::uint64_t>(connections);
  std::printf("%s\n", ok ? "no request failed; the counters add up" : "FAILED: see the counts above");
  return ok ? 0 : 1;
}
