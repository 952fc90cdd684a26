#pragma once
// A value under a lock. A holder that leaves by an exception marks it poisoned, as the value may be
// half-changed; from then on every lock attempt fails.
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <type_traits>
#include <utility>

namespace zunta::fw {

template <class T, class Mutex = std::mutex>
class Poisonable {
 public:
  template <class LockType>
  class Access {
   public:
    explicit Access(Poisonable& owner) : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Access(Access&&) = default;
    ~Access() {
      if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) owner_->poisoned_.store(true);
    }
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    Poisonable* owner_;
    LockType lock_;
    int exceptions_;
  };
  using Exclusive = Access<std::unique_lock<Mutex>>;
  using Shared = Access<std::shared_lock<Mutex>>;

  // The value is built from the arguments.
  template <class... Args>
    requires std::is_constructible_v<T, Args...>
  explicit Poisonable(Args&&... args) : value_(std::forward<Args>(args)...) {}

  // nullopt when poisoned.
  std::optional<Exclusive> lock() { return acquire<Exclusive>(); }
  std::optional<Shared> read() { return acquire<Shared>(); }

 private:
  template <class A>
  std::optional<A> acquire() {
    std::optional<A> access;
    access.emplace(*this);
    if (poisoned_.load()) access.reset();
    return access;
  }

  Mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_;
};

}  // namespace zunta::fw
