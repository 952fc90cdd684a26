#pragma once
// The shared asynchronous runtime: worker threads that run command tasks (C++20 coroutines on
// Boost.Asio), and a separate pool for blocking work so that it never occupies a worker.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/as_tuple.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <optional>
#include <tuple>
#include <utility>

namespace zunta::fw {

namespace asio = boost::asio;

class Runtime {
 public:
  // Workers: ZUNTA_WORKER_THREADS when set to a positive number, else one per core (at least 2).
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::thread_pool::executor_type executor() { return workers_.get_executor(); }
  asio::thread_pool::executor_type blocking_executor() { return blocking_.get_executor(); }

  // Starts a task on the workers. An exception that escapes it ends the task and nothing else.
  void spawn(asio::awaitable<void> task) { asio::co_spawn(workers_, std::move(task), asio::detached); }

  // Runs `fn` on the blocking pool; the awaiting task resumes on its own executor. nullopt when
  // `fn` failed (threw).
  template <class F>
  auto run_blocking(F fn) -> asio::awaitable<std::optional<decltype(fn())>> {
    using R = decltype(fn());
    // No structured bindings or temporaries with destructors across co_await here: g++ 12
    // destroys those twice.
    auto work = [fn = std::move(fn)]() mutable -> asio::awaitable<R> { co_return fn(); };
    std::tuple<std::exception_ptr, R> result =
        co_await asio::co_spawn(blocking_, std::move(work), asio::experimental::as_tuple(asio::use_awaitable));
    if (std::get<0>(result)) co_return std::nullopt;
    co_return std::optional<R>(std::move(std::get<1>(result)));
  }

 private:
  asio::thread_pool workers_;
  asio::thread_pool blocking_;
};

// The process's runtime, started on first use.
Runtime& runtime();

}  // namespace zunta::fw
