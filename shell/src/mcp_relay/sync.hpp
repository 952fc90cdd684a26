#pragma once
// The relay's synchronisation tools, built on Asio: an asynchronous mutex, a permit pool taken
// without waiting, a one-shot reply slot, a one-value shutdown signal and a join handle. Everything
// here may be used from any thread.
#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/as_tuple.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/error_code.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace zunta::relay {

namespace asio = boost::asio;
using boost::system::error_code;

// A channel that carries a bare notification.
using Notice = asio::experimental::concurrent_channel<void(error_code)>;

// A mutex that a task waits for without blocking its thread. Waiters are served in arrival order.
// Built on a channel of capacity one: holding the lock is having a value in the channel.
class AsyncMutex {
 public:
  class Lock {
   public:
    explicit Lock(AsyncMutex* owner) : owner_(owner) {}
    Lock(Lock&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Lock& operator=(Lock&&) = delete;
    ~Lock() {
      if (owner_) owner_->unlock();
    }

   private:
    AsyncMutex* owner_;
  };

  explicit AsyncMutex(const asio::any_io_executor& executor) : held_(executor, 1) {}

  asio::awaitable<Lock> lock() {
    co_await held_.async_send(error_code(), asio::use_awaitable);
    co_return Lock(this);
  }

 private:
  void unlock() { held_.try_receive([](error_code) {}); }

  Notice held_;
};

// Counting permits taken without waiting; a permit goes back when it is dropped.
class PermitPool {
 public:
  class Permit {
   public:
    explicit Permit(PermitPool* pool) : pool_(pool) {}
    Permit(Permit&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)) {}
    Permit& operator=(Permit&&) = delete;
    ~Permit() {
      if (pool_) pool_->free_.fetch_add(1);
    }

   private:
    PermitPool* pool_;
  };

  explicit PermitPool(std::uint64_t permits) : free_(permits) {}

  std::optional<Permit> try_take() {
    std::uint64_t free = free_.load();
    while (free > 0) {
      if (free_.compare_exchange_weak(free, free - 1)) return Permit(this);
    }
    return std::nullopt;
  }

 private:
  std::atomic<std::uint64_t> free_;
};

// A one-shot slot carrying one value of T. Dropping the sending end without sending closes the slot
// (the receiver sees an error); dropping the receiving end makes a later send fail.
template <class T>
class OneShot {
 public:
  using Channel = asio::experimental::concurrent_channel<void(error_code, T)>;

  class Sender {
   public:
    explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&&) = delete;
    ~Sender() {
      if (channel_) channel_->close();
    }
    // False when the receiving end is gone; the value is then discarded.
    bool send(T value) {
      if (!channel_ || !channel_->try_send(error_code(), std::move(value))) return false;
      channel_.reset();  // delivered: closing now could discard it
      return true;
    }

   private:
    std::shared_ptr<Channel> channel_;
  };

  class Receiver {
   public:
    explicit Receiver(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
    Receiver(Receiver&&) noexcept = default;
    ~Receiver() { close(); }
    Channel& channel() { return *channel_; }
    void close() {
      if (channel_) channel_->close();
    }

   private:
    std::shared_ptr<Channel> channel_;
  };

  static std::pair<Sender, Receiver> make(const asio::any_io_executor& executor) {
    auto channel = std::make_shared<Channel>(executor, 1);
    return {Sender(channel), Receiver(channel)};
  }
};

// A one-value broadcast of "stop": raised once, or implied when the sending end goes away.
class ShutdownSender {
 public:
  explicit ShutdownSender(std::shared_ptr<Notice> notice) : notice_(std::move(notice)) {}
  ShutdownSender(ShutdownSender&&) noexcept = default;
  ShutdownSender& operator=(ShutdownSender&&) = delete;
  ~ShutdownSender() {
    if (notice_) notice_->close();
  }
  void raise() {
    if (notice_) notice_->try_send(error_code());
  }

 private:
  std::shared_ptr<Notice> notice_;
};

// Completes once when the task it belongs to has ended.
class JoinHandle {
 public:
  explicit JoinHandle(std::shared_ptr<Notice> done) : done_(std::move(done)) {}
  asio::awaitable<void> join() {
    co_await done_->async_receive(asio::experimental::as_tuple(asio::use_awaitable));
  }

 private:
  std::shared_ptr<Notice> done_;
};

}  // namespace zunta::relay
