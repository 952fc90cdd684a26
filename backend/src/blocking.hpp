// Work that would hold an event loop (argon2id, digests of large files) runs on a small thread
// pool; the awaiting handler resumes on its own loop afterwards.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <type_traits>
#include <utility>

namespace zunta::backend {

// GCC 12 relocates temporaries of a co_await expression bitwise, which breaks a lambda holding a
// std::string; so the work is always a named object here, and callers pass named objects too.
template <typename F>
boost::asio::awaitable<std::invoke_result_t<F&>> on_blocking_pool(boost::asio::any_io_executor pool, F work) {
  using R = std::invoke_result_t<F&>;
  auto task = [work = std::move(work)]() mutable -> boost::asio::awaitable<R> { co_return work(); };
  auto done = boost::asio::co_spawn(pool, std::move(task), boost::asio::use_awaitable);
  co_return co_await std::move(done);
}

}  // namespace zunta::backend
