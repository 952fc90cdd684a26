#include "framework/runtime.hpp"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace zunta::fw {

namespace {

std::size_t worker_count() {
  if (const char* text = std::getenv("ZUNTA_WORKER_THREADS")) {
    const long n = std::strtol(text, nullptr, 10);
    if (n > 0 && n <= 1024) return static_cast<std::size_t>(n);
  }
  return std::max(2u, std::thread::hardware_concurrency());
}

// Blocking work is short (conversions that answer at once), but several may run side by side.
constexpr std::size_t kBlockingThreads = 8;

}  // namespace

Runtime::Runtime() : workers_(worker_count()), blocking_(kBlockingThreads) {}

Runtime::~Runtime() {
  workers_.join();
  blocking_.join();
}

Runtime& runtime() {
  // Never destroyed: tasks may still run while the process ends.
  static Runtime* instance = new Runtime();
  return *instance;
}

}  // namespace zunta::fw
