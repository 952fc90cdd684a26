#pragma once
// Calls built by hand for unit tests: an Invoke whose answers are recorded, and a wait for answers
// that arrive from the runtime's threads.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/invoke.hpp"
#include "framework/state.hpp"

namespace zunta::testsupport {

class RecordingSink final : public fw::ReplySink {
 public:
  void send(fw::Response response) override {
    std::lock_guard lock(mutex_);
    responses_.push_back(std::move(response));
    changed_.notify_all();
  }
  // The first answer, waiting up to `timeout` for it.
  std::optional<fw::Response> wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return !responses_.empty(); })) return std::nullopt;
    return responses_.front();
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return responses_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<fw::Response> responses_;
};

struct Call {
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  fw::Invoke invoke;

  Call(std::string command, fw::InvokeBody body, const fw::StateRegistry* states = nullptr,
       std::vector<std::pair<std::string, std::string>> headers = {})
      : invoke{command, "main", std::move(body), {}, fw::InvokeResolver(command, sink), nullptr, states} {
    for (const auto& [name, value] : headers) invoke.headers.add(name, value);
  }
};

}  // namespace zunta::testsupport
