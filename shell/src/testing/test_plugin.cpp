#include "testing/test_plugin.hpp"

#include <cstdint>
#include <iostream>
#include <string>
#include <thread>

namespace zunta::testing {

namespace {

class TestPlugin final : public fw::Plugin {
 public:
  std::string name() const override { return "zunta-test"; }
  fw::MaybeError initialize(fw::App&) override { return std::nullopt; }

  bool handle(std::string_view command, fw::Invoke& call) override {
    if (command == "echo_bytes") return echo_bytes(call);
    if (command == "await_line") return await_line(call);
    if (command != "channel_burst") return false;
    const nlohmann::json* args = call.json();
    std::optional<fw::Channel> channel;
    if (args && args->contains("channel")) channel = call.channel(args->at("channel"));
    if (!channel) {
      call.resolver.reject("channel_burst needs a channel");
      return true;
    }
    const std::int64_t count = args->value("count", 0);
    // Sends from a worker thread, as native tasks do, and answers once everything is handed over.
    std::thread([channel = *channel, count, resolver = call.resolver] {
      std::int64_t sent = 0;
      for (std::int64_t i = 0; i < count; ++i) {
        if (channel.send({{"i", i}, {"text", kHostileText}})) ++sent;
      }
      resolver.resolve(sent);
    }).detach();
    return true;
  }

 private:
  // Answers the next line of standard input: the test harness's word that the page may go on.
  static bool await_line(fw::Invoke& call) {
    std::thread([resolver = call.resolver] {
      std::string line;
      if (std::getline(std::cin, line)) {
        resolver.resolve(line);
      } else {
        resolver.reject("standard input has ended");
      }
    }).detach();
    return true;
  }

  // Answers the raw body followed by the x-zunta-job header, as raw bytes.
  static bool echo_bytes(fw::Invoke& call) {
    const fw::Bytes* body = call.bytes();
    if (!body) {
      call.resolver.reject("echo_bytes needs a raw body");
      return true;
    }
    fw::Bytes out = *body;
    const auto job = call.headers.get("x-zunta-job").value_or("");
    out.insert(out.end(), job.begin(), job.end());
    call.resolver.resolve_bytes(std::move(out));
    return true;
  }
};

}  // namespace

std::unique_ptr<fw::Plugin> make_test_plugin() { return std::make_unique<TestPlugin>(); }

}  // namespace zunta::testing
