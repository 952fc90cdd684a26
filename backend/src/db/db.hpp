// The one door to PostgreSQL: connections, results, pools, and the request transaction that runs a
// caller's statements under the role `anon` or `authenticated` with its claims set, so row-level
// security decides. Every statement with values goes through libpq's parameter path.
//
// Start-up code and tools use the blocking calls. Request handlers use the awaitable ones: the
// connection's socket joins the event loop of the request, which serves other connections while
// the database works.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/settings.hpp"

struct pg_conn;
struct pg_result;

namespace zunta::backend::db {

namespace net = boost::asio;

// A failed statement or connection, with PostgreSQL's SQLSTATE ("08006" when unreachable).
class Error : public std::runtime_error {
 public:
  Error(std::string sqlstate, const std::string& message, std::string detail = {}, std::string hint = {});
  const std::string& sqlstate() const { return sqlstate_; }
  const std::string& detail() const { return detail_; }
  const std::string& hint() const { return hint_; }
  // The connection or the server is gone (class 08, 57P, 53): the request may be retried later.
  bool unavailable() const;

 private:
  std::string sqlstate_, detail_, hint_;
};

using Param = std::optional<std::string>;
using Params = std::vector<Param>;
using Statements = std::vector<std::pair<std::string, Params>>;

// Builds parameters without a braced list: GCC 12 cannot keep an initializer list's array alive
// across a co_await.
template <typename... Values>
Params params(Values&&... values) {
  Params out;
  out.reserve(sizeof...(Values));
  (out.emplace_back(std::forward<Values>(values)), ...);
  return out;
}

class Result {
 public:
  explicit Result(pg_result* result);
  Result(Result&& other) noexcept;
  Result& operator=(Result&& other) noexcept;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ~Result();

  int rows() const;
  int columns() const;
  bool is_null(int row, int column) const;
  std::string_view get(int row, int column) const;
  std::int64_t integer(int row, int column) const;
  bool boolean(int row, int column) const;
  // Rows touched by INSERT, UPDATE or DELETE without RETURNING.
  std::int64_t affected() const;

 private:
  pg_result* result_;
};

struct ConnectionOptions {
  std::string host;
  int port = 5432;
  std::string dbname;
  std::string user;
  std::string password;
  int connect_timeout_seconds = 5;
  int statement_timeout_ms = 15000;
  std::string application_name = "zunta-backend";
};

// The server's two kinds of connection: the privileged one (migrations, the auth service's tables)
// and the one requests run on, which may only switch to the request's role.
ConnectionOptions admin_connection(const Settings& settings);
ConnectionOptions request_connection(const Settings& settings);

class Connection {
 public:
  // Throws Error("08006", …) naming the address when the server cannot be reached.
  explicit Connection(const ConnectionOptions& options);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Blocking calls, for start-up and tools.
  Result exec(const std::string& sql, const Params& params = {});
  // A trusted script (migrations): the simple protocol, several statements, no parameters.
  void exec_script(const std::string& sql);
  // Escapes a literal for the few statements that cannot take parameters (ALTER ROLE … PASSWORD).
  std::string escape_literal(std::string_view text);
  // A SCRAM verifier of a password for a role, computed here so the password never reaches a log.
  std::string encrypt_password(const std::string& password, const std::string& role);

  // Joins the connection's socket to an event loop; the awaitable calls then run on that loop.
  void attach(const net::any_io_executor& loop);
  // Several statements in one round trip; throws the first failure after the pipeline ends.
  net::awaitable<std::vector<Result>> pipeline(Statements statements);
  // Plain functions around the coroutines: GCC 12 cannot bind a string literal straight to a
  // coroutine's parameter.
  net::awaitable<Result> run(std::string sql, Params params = {}) { return run_one(std::move(sql), std::move(params)); }

  // For a connection that LISTENs: waits on the loop until notifications arrive and appends their
  // payloads; false once the connection is gone.
  net::awaitable<bool> await_notifications(std::vector<std::string>& payloads);

  bool healthy() const;
  bool in_transaction() const;
  // Whether the connection needs tidy() before another request may use it.
  bool needs_tidying() const;
  // Ends a transaction left open by a failed request and drops the prepared statements when there
  // are many, through the event loop like every other request statement.
  net::awaitable<void> tidy();

 private:
  // Statements with parameters are prepared once per connection and run by name afterwards, so
  // PostgreSQL parses and plans them once.
  const std::string* prepared_name(const std::string& sql) const;
  std::string next_statement_name();
  net::awaitable<pg_result*> next_result();
  net::awaitable<Result> run_one(std::string sql, Params params);

  pg_conn* conn_;
  std::string address_;
  std::unordered_map<std::string, std::string> prepared_;
  std::uint64_t statements_ = 0;
  // A second handle on libpq's socket, for readiness waits on the loop.
  std::unique_ptr<net::posix::stream_descriptor> socket_;
};

// The connections of one event loop. Used only from that loop's thread, so it needs no lock.
class Pool {
 public:
  Pool(ConnectionOptions options, std::size_t size, net::any_io_executor loop, std::chrono::milliseconds wait);
  ~Pool();

  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> conn);
    Lease(Lease&& other) noexcept;
    ~Lease();
    Connection& operator*() { return *conn_; }
    Connection* operator->() { return conn_.get(); }

   private:
    Pool* pool_;
    std::unique_ptr<Connection> conn_;
  };

  // Waits for a free connection, opening one when the pool has room; throws Error when the
  // database cannot be reached or no connection frees up in time.
  net::awaitable<Lease> acquire();

 private:
  void release(std::unique_ptr<Connection> conn);
  // Tidies a returned connection on the loop, then gives it back.
  net::awaitable<void> restore(std::unique_ptr<Connection> conn);
  // Keeps a clean connection for the next request, or closes it; wakes one waiter either way.
  void give_back(std::unique_ptr<Connection> conn);

  ConnectionOptions options_;
  std::size_t size_;
  net::any_io_executor loop_;
  std::chrono::milliseconds wait_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::deque<std::shared_ptr<net::steady_timer>> waiters_;
  std::size_t open_ = 0;
};

// One pool per event loop: a connection's socket belongs to one loop.
class Pools {
 public:
  Pools(const ConnectionOptions& options, std::size_t per_loop, const std::vector<net::any_io_executor>& loops,
        std::chrono::milliseconds wait);
  Pool& at(std::size_t loop) { return *pools_.at(loop); }

 private:
  std::vector<std::unique_ptr<Pool>> pools_;
};

// A transaction whose opening statements (BEGIN and what must follow it) travel with the first
// statement in one round trip; a transaction left open is rolled back when the lease returns.
class Transaction {
 public:
  // A plain transaction on a privileged connection (the auth service's own tables).
  explicit Transaction(Connection& conn);
  // `opening` starts with its BEGIN.
  Transaction(Connection& conn, Statements opening) : conn_(conn), opening_(std::move(opening)) {}
  net::awaitable<Result> exec(std::string sql, Params params = {}) { return exec_one(std::move(sql), std::move(params)); }
  net::awaitable<void> commit();

 private:
  net::awaitable<Result> exec_one(std::string sql, Params params);

  Connection& conn_;
  Statements opening_;
  bool begun_ = false;
};

// Who a request runs as: the role and the claims that auth.uid() and the policies read.
struct Identity {
  std::string role;    // "anon" or "authenticated"
  std::string claims;  // JSON object text
  std::optional<std::string> user_id;
};

// A transaction under a request's identity: the identity is set right after BEGIN.
class RequestTx : public Transaction {
 public:
  RequestTx(Connection& conn, const Identity& identity, bool read_only);

  // A read that needs nothing afterwards: the identity and the statement in one round trip, as
  // one implicit transaction.
  static net::awaitable<Result> read_once(Connection& conn, Identity identity, std::string sql, Params params) {
    return read_one(conn, std::move(identity), std::move(sql), std::move(params));
  }

 private:
  static net::awaitable<Result> read_one(Connection& conn, Identity identity, std::string sql, Params params);
};

}  // namespace zunta::backend::db
