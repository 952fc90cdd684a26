/*
 * Runs PostgreSQL statements through libpq, either blocking or as pipelines awaited on an event
 * loop. A pool leases connections; a transaction holds back its opening statements and sends them
 * with its first query, saving round trips. When a lease ends, the connection is rolled back if
 * needed and then reused or closed. Errors travel as exceptions carrying an SQLSTATE. A connection
 * must be attached to its loop before pipelines or notifications can be used, and the pool's lists
 * have no lock, so they rely on being used from that loop.
 */
#include "db/db.hpp"

#include <libpq-fe.h>

#include <unistd.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <charconv>
#include <cstring>

namespace zunta::backend::db {

namespace {

const char* kBegin = "begin isolation level read committed";
const char* kBeginReadOnly = "begin isolation level read committed read only";
// The role and claims are transaction-local: they end with the transaction, whatever happens.
const char* kIdentity =
    "select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)";
// The single-query path sends no BEGIN that could say "read only", so the mode is set here along
// with the identity, for this transaction alone.
const char* kIdentityReadOnly =
    "select set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
    "set_config('transaction_read_only', 'on', true)";

std::string field(const PGresult* r, int code) {
  const char* v = PQresultErrorField(r, code);
  return v ? v : "";
}

// Leaves `r` for the caller to clear. An error made by libpq itself has no SQLSTATE: it becomes
// 08006 when the connection is lost, which unavailable() recognises, and XX000 otherwise.
Error error_from(const PGresult* r, PGconn* conn) {
  if (r) {
    std::string state = field(r, PG_DIAG_SQLSTATE);
    std::string message = field(r, PG_DIAG_MESSAGE_PRIMARY);
    if (message.empty()) message = PQresultErrorMessage(r);
    if (state.empty()) state = PQstatus(conn) == CONNECTION_OK ? "XX000" : "08006";
    return Error(state, message, field(r, PG_DIAG_MESSAGE_DETAIL), field(r, PG_DIAG_MESSAGE_HINT));
  }
  return Error(PQstatus(conn) == CONNECTION_OK ? "XX000" : "08006", PQerrorMessage(conn));
}

// On success the caller still owns `r`; on failure it is cleared here before the throw.
void check(PGresult* r, PGconn* conn) {
  const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
  // The error copies its texts first, because they point into the result that PQclear frees.
  Error e = error_from(r, conn);
  PQclear(r);
  throw e;
}

// Lays parameters out as the arrays libpq wants. The pointers lead into `params`, which must stay
// alive and unchanged until the send call returns; a null pointer stands for SQL NULL.
struct RawParams {
  std::vector<const char*> values;
  std::vector<int> lengths;
  explicit RawParams(const Params& params) {
    for (const auto& p : params) {
      values.push_back(p ? p->c_str() : nullptr);
      lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
  }
};

}  // namespace

Error::Error(std::string sqlstate, const std::string& message, std::string detail, std::string hint)
    : std::runtime_error(message), sqlstate_(std::move(sqlstate)), detail_(std::move(detail)), hint_(std::move(hint)) {}

// Matches SQLSTATE classes 08 (connection) and 53 (resources) and the 57P codes such as 57P01, a
// server shutdown. A statement timeout, 57014, does not match.
bool Error::unavailable() const {
  return sqlstate_.rfind("08", 0) == 0 || sqlstate_.rfind("57P", 0) == 0 || sqlstate_.rfind("53", 0) == 0;
}

// --- Result ----------------------------------------------------------------------------------------

Result::Result(pg_result* result) : result_(result) {}
// The source is left null, so the libpq result is cleared once.
Result::Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
Result& Result::operator=(Result&& other) noexcept {
  if (this != &other) {
    if (result_) PQclear(result_);
    result_ = other.result_;
    other.result_ = nullptr;
  }
  return *this;
}
Result::~Result() {
  if (result_) PQclear(result_);
}
int Result::rows() const { return PQntuples(result_); }
int Result::columns() const { return PQnfields(result_); }
bool Result::is_null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
// The view points into the result and lasts no longer than it. SQL NULL reads as empty text;
// is_null() tells the two apart.
std::string_view Result::get(int row, int column) const {
  return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
}
// Text that does not start with a number, and SQL NULL, give 0; "12.5" gives 12.
std::int64_t Result::integer(int row, int column) const {
  const auto text = get(row, column);
  std::int64_t n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}
// Results are requested in text format, where PostgreSQL writes true as "t".
bool Result::boolean(int row, int column) const { return get(row, column) == "t"; }
// libpq gives empty text for commands that count no rows, which becomes 0.
std::int64_t Result::affected() const {
  const char* text = PQcmdTuples(result_);
  std::int64_t n = 0;
  if (text && *text) std::from_chars(text, text + std::strlen(text), n);
  return n;
}

// --- Connection --------------------------------------------------------------------------------------

ConnectionOptions admin_connection(const Settings& s) {
  return {s.database.host, s.database.port, s.database.name, s.database.admin_user, s.database.admin_password,
          s.database.connect_timeout_seconds, s.database.statement_timeout_ms, "zunta-backend-admin"};
}

// Requests log in as one fixed user; the role they act under is set per transaction by the
// identity statement.
ConnectionOptions request_connection(const Settings& s) {
  return {s.database.host, s.database.port, s.database.name, "authenticator", s.database.authenticator_password,
          s.database.connect_timeout_seconds, s.database.statement_timeout_ms, "zunta-backend"};
}

// Connects synchronously, holding up the calling thread until the server answers or the timeout
// passes.
Connection::Connection(const ConnectionOptions& options) {
  address_ = options.host + ":" + std::to_string(options.port) + "/" + options.dbname;
  const std::string port = std::to_string(options.port);
  const std::string timeout = std::to_string(options.connect_timeout_seconds);
  const std::string server_options = "-c statement_timeout=" + std::to_string(options.statement_timeout_ms);
  // Keywords, not a connection string: no value can change another.
  const char* keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout", "options",
                        "application_name", "client_encoding", nullptr};
  const char* values[] = {options.host.c_str(), port.c_str(), options.dbname.c_str(), options.user.c_str(),
                          options.password.c_str(), timeout.c_str(), server_options.c_str(), options.application_name.c_str(),
                          "UTF8", nullptr};
  // The final 0 stops libpq from expanding dbname as a connection string.
  conn_ = PQconnectdbParams(keys, values, 0);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    // A constructor that throws gets no destructor call, so the connection is closed here, after
    // its message has been copied.
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    // 28P01 (bad password) and 3D000 (no database) come back as text only; keep them recognisable.
    throw Error("08006", "cannot connect to the database at " + address_ + ": " + why);
  }
}

Connection::~Connection() {
  socket_.reset();  // the duplicate descriptor first, then libpq's own
  if (conn_) PQfinish(conn_);
}

namespace {
// Bound on remembered statements per connection. It is enforced when a lease ends, so a single
// lease may go past it.
constexpr std::size_t kMaxPrepared = 512;
}

// The key is the exact SQL text: a different space means another prepared statement.
const std::string* Connection::prepared_name(const std::string& sql) const {
  const auto it = prepared_.find(sql);
  return it == prepared_.end() ? nullptr : &it->second;
}

// The counter is not reset by "deallocate all", so a name is not used twice on a connection.
std::string Connection::next_statement_name() {
  return "z" + std::to_string(++statements_);
}

bool Connection::needs_tidying() const { return in_transaction() || prepared_.size() >= kMaxPrepared; }

// Rollback goes first: inside a failed transaction the server would refuse "deallocate all". The
// map is cleared once the server has dropped the statements, so it does not name missing ones.
net::awaitable<void> Connection::tidy() {
  if (in_transaction()) co_await run("rollback");
  if (prepared_.size() >= kMaxPrepared) {
    co_await run("deallocate all");
    prepared_.clear();
  }
}

// The blocking path. SQL with parameters is prepared on first use and run by name afterwards; SQL
// without parameters is sent directly.
Result Connection::exec(const std::string& sql, const Params& params) {
  const RawParams raw(params);
  const int n = static_cast<int>(params.size());
  if (params.empty()) {
    PGresult* r = PQexecParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    check(r, conn_);
    return Result(r);
  }
  const std::string* name = prepared_name(sql);
  std::string fresh;
  if (!name) {
    fresh = next_statement_name();
    PGresult* p = PQprepare(conn_, fresh.c_str(), sql.c_str(), n, nullptr);
    check(p, conn_);
    PQclear(p);
    // Remembered after the preparation succeeded, so a failed one is tried afresh next time.
    name = &prepared_.emplace(sql, fresh).first->second;
  }
  PGresult* r = PQexecPrepared(conn_, name->c_str(), n, raw.values.data(), raw.lengths.data(), nullptr, 0);
  check(r, conn_);
  return Result(r);
}

// Waits on the loop until libpq has a whole result. Null is a normal answer: it marks the end of
// one query's results.
net::awaitable<pg_result*> Connection::next_result() {
  while (PQisBusy(conn_)) {
    co_await socket_->async_wait(net::posix::stream_descriptor::wait_read, net::use_awaitable);
    if (!PQconsumeInput(conn_)) break;  // PQgetResult reports what went wrong
  }
  co_return PQgetResult(conn_);
}

// Sends the statements in one go and returns one result for each, in order, or throws the first
// error. Two statements, the second new with parameters, are read back as result, null,
// preparation, null, result, null, sync. The statements are taken by value because they must
// outlive the suspensions.
net::awaitable<std::vector<Result>> Connection::pipeline(Statements statements) {
  if (!socket_) throw Error("XX000", "the connection is not attached to an event loop");
  if (PQenterPipelineMode(conn_) != 1) throw error_from(nullptr, conn_);
  std::optional<Error> failure;
  // Per statement: the name it is being prepared under (its first result is the preparation's).
  std::vector<std::string> preparing;
  std::size_t sent = 0;
  for (const auto& [sql, params] : statements) {
    const RawParams raw(params);
    const int n = static_cast<int>(params.size());
    int ok;
    preparing.emplace_back();
    if (params.empty()) {
      ok = PQsendQueryParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    } else if (const std::string* name = prepared_name(sql)) {
      ok = PQsendQueryPrepared(conn_, name->c_str(), n, raw.values.data(), raw.lengths.data(), nullptr, 0);
    } else {
      // The name is not in the map until its result arrives, so the same new SQL twice in one
      // pipeline is prepared under two names, and the map keeps the first.
      preparing.back() = next_statement_name();
      ok = PQsendPrepare(conn_, preparing.back().c_str(), sql.c_str(), n, nullptr) &&
           PQsendQueryPrepared(conn_, preparing.back().c_str(), n, raw.values.data(), raw.lengths.data(), nullptr, 0);
    }
    // A failed send stops the queueing, but what was already sent must still be synced and read
    // back.
    if (ok != 1) {
      failure = error_from(nullptr, conn_);
      break;
    }
    ++sent;
  }
  // The sync closes the pipeline: the server flushes its answers there, and after an error it
  // skips everything up to this point.
  if (PQpipelineSync(conn_) != 1 && !failure) failure = error_from(nullptr, conn_);
  // The results of what went before are small, so waiting only to write cannot stall both sides.
  for (int flushed; (flushed = PQflush(conn_)) != 0;) {
    if (flushed < 0) {
      if (!failure) failure = error_from(nullptr, conn_);
      break;
    }
    // The socket is non-blocking, so a large statement may take several rounds to leave.
    co_await socket_->async_wait(net::posix::stream_descriptor::wait_write, net::use_awaitable);
    PQconsumeInput(conn_);
  }

  // Counts skipped statements as failed too; the callers below tell them from the one that caused
  // the error.
  const auto failed = [](PGresult* r) {
    const auto status = PQresultStatus(r);
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
  };
  // One result, then the null that ends each query.
  const auto one = [this]() -> net::awaitable<PGresult*> {
    PGresult* r = co_await next_result();
    if (r) {
      while (PGresult* extra = co_await next_result()) PQclear(extra);
    }
    co_return r;
  };
  std::vector<Result> results;
  for (std::size_t i = 0; i < sent && PQstatus(conn_) == CONNECTION_OK; ++i) {
    if (!preparing[i].empty()) {
      // A newly prepared statement has an extra result ahead of its query's, and skipping this
      // read would shift every later result by one.
      PGresult* prepared = co_await one();
      if (!prepared) break;
      if (!failed(prepared)) {
        prepared_.emplace(statements[i].first, preparing[i]);
      } else if (!failure && PQresultStatus(prepared) != PGRES_PIPELINE_ABORTED) {
        failure = error_from(prepared, conn_);
      }
      PQclear(prepared);
    }
    PGresult* r = co_await one();
    if (!r) {
      if (!failure) failure = error_from(nullptr, conn_);
      break;
    }
    // After an error the server skips the rest, and libpq reports those statements as
    // PGRES_PIPELINE_ABORTED. They carry no cause, so the first real error is the one kept.
    if (failed(r) && PQresultStatus(r) != PGRES_PIPELINE_ABORTED && !failure) failure = error_from(r, conn_);
    results.emplace_back(r);
  }
  // Reads on to the sync result: libpq will not leave pipeline mode while results are pending, and
  // healthy() would then reject the connection.
  while (PQstatus(conn_) == CONNECTION_OK) {
    PGresult* r = co_await next_result();
    if (!r) continue;
    const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) break;
  }
  PQexitPipelineMode(conn_);
  // Thrown after the pipeline has been drained and left, so the connection can still run a
  // rollback.
  if (failure) throw *failure;
  co_return results;
}

net::awaitable<Result> Connection::run_one(std::string sql, Params params) {
  Statements one;
  one.emplace_back(std::move(sql), std::move(params));
  auto results = co_await pipeline(std::move(one));
  co_return std::move(results.front());
}

// The descriptor is duplicated because both Asio and libpq close the one they hold; sharing it
// would close it twice.
void Connection::attach(const net::any_io_executor& loop) {
  if (PQsetnonblocking(conn_, 1) != 0) throw error_from(nullptr, conn_);
  const int fd = ::dup(PQsocket(conn_));
  if (fd < 0) throw Error("08006", "cannot watch the database connection");
  socket_ = std::make_unique<net::posix::stream_descriptor>(loop, fd);
}

// Appends payloads and returns true once there is at least one; false means the connection was
// lost or the wait ended in an error.
net::awaitable<bool> Connection::await_notifications(std::vector<std::string>& payloads) {
  if (!socket_) throw Error("XX000", "the connection is not attached to an event loop");
  for (;;) {
    // Input is read before waiting, since notifications may already be queued from earlier traffic
    // and the socket might not turn readable again for them.
    if (!PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK) co_return false;
    while (PGnotify* notice = PQnotifies(conn_)) {
      payloads.emplace_back(notice->extra ? notice->extra : "");
      PQfreemem(notice);
    }
    if (!payloads.empty()) co_return true;
    boost::system::error_code ec;
    co_await socket_->async_wait(net::posix::stream_descriptor::wait_read, net::redirect_error(net::use_awaitable, ec));
    if (ec) co_return false;
  }
}

// PQexec accepts several statements in one string, which the parameterised calls do not. It
// returns the last result, or the error that stopped the script.
void Connection::exec_script(const std::string& sql) {
  PGresult* r = PQexec(conn_, sql.c_str());
  check(r, conn_);
  PQclear(r);
  while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);
}

// A connection still in pipeline mode is not healthy, so an interrupted pipeline is closed instead
// of reused.
bool Connection::healthy() const { return conn_ && PQstatus(conn_) == CONNECTION_OK && PQpipelineStatus(conn_) == PQ_PIPELINE_OFF; }

// A failed transaction counts, and so does the unknown state of a broken connection.
bool Connection::in_transaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

// The result includes its own quotes: it's becomes 'it''s'.
std::string Connection::escape_literal(std::string_view text) {
  char* escaped = PQescapeLiteral(conn_, text.data(), text.size());
  if (!escaped) throw error_from(nullptr, conn_);
  std::string out(escaped);
  PQfreemem(escaped);
  return out;
}

// The verifier is computed on the client, so the clear password does not appear in the SQL sent to
// the server.
std::string Connection::encrypt_password(const std::string& password, const std::string& role) {
  char* verifier = PQencryptPasswordConn(conn_, password.c_str(), role.c_str(), "scram-sha-256");
  if (!verifier) throw error_from(nullptr, conn_);
  std::string out(verifier);
  PQfreemem(verifier);
  return out;
}

// --- Pool --------------------------------------------------------------------------------------------

Pool::Pool(ConnectionOptions options, std::size_t size, net::any_io_executor loop, std::chrono::milliseconds wait)
    : options_(std::move(options)), size_(size), loop_(std::move(loop)), wait_(wait) {}

Pool::~Pool() = default;

Pool::Lease::Lease(Pool& pool, std::unique_ptr<Connection> conn) : pool_(&pool), conn_(std::move(conn)) {}
Pool::Lease::Lease(Lease&& other) noexcept : pool_(other.pool_), conn_(std::move(other.conn_)) {}
// A moved-from lease holds no connection and returns nothing.
Pool::Lease::~Lease() {
  if (conn_) pool_->release(std::move(conn_));
}

// Hands out an idle connection, opens one while fewer than `size_` exist, or queues until the
// deadline. The lease refers to the pool, which must outlive it.
net::awaitable<Pool::Lease> Pool::acquire() {
  const auto deadline = std::chrono::steady_clock::now() + wait_;
  // Checked again after each wake-up, because another caller may have taken the connection first;
  // the deadline stays the same across rounds.
  while (idle_.empty() && open_ >= size_) {
    auto timer = std::make_shared<net::steady_timer>(loop_, deadline);
    waiters_.push_back(timer);
    boost::system::error_code ec;
    co_await timer->async_wait(net::redirect_error(net::use_awaitable, ec));
    // No error means the timer ran out. Being woken shows up as a cancelled wait, so the timeout
    // is the branch without an error; it removes its own timer so a later wake-up is not spent on
    // it.
    if (!ec) {
      std::erase(waiters_, timer);
      throw Error("53300", "no database connection became free in time");
    }
  }
  if (!idle_.empty()) {
    // Takes the connection returned last, leaving the others idle.
    auto conn = std::move(idle_.back());
    idle_.pop_back();
    co_return Lease(*this, std::move(conn));
  }
  // The slot is claimed before connecting and given back if that throws, with one waiter woken to
  // try it.
  ++open_;
  std::unique_ptr<Connection> conn;
  try {
    conn = std::make_unique<Connection>(options_);
    conn->attach(loop_);
  } catch (...) {
    --open_;
    if (!waiters_.empty()) {
      waiters_.front()->cancel();
      waiters_.pop_front();
    }
    throw;
  }
  co_return Lease(*this, std::move(conn));
}

void Pool::release(std::unique_ptr<Connection> conn) {
  // A connection left inside a transaction (a failed request) is rolled back before reuse, on the
  // loop: a blocking rollback would stall every other connection the loop serves. The request's
  // answer goes out meanwhile; the connection comes back when the rollback is done.
  if (conn->healthy() && conn->needs_tidying()) {
    net::co_spawn(loop_, restore(std::move(conn)), net::detached);
    return;
  }
  give_back(std::move(conn));
}

// Owns the connection while it is tidied; it still counts in `open_`, so the pool does not open
// another in its place.
net::awaitable<void> Pool::restore(std::unique_ptr<Connection> conn) {
  try {
    co_await conn->tidy();
  } catch (const std::exception&) {
    // give_back closes a connection that is not clean
  }
  give_back(std::move(conn));
}

// Keeps a clean connection and lets any other close when `conn` goes out of scope. Both outcomes
// free a place, so one waiter is woken either way.
void Pool::give_back(std::unique_ptr<Connection> conn) {
  if (conn->healthy() && !conn->in_transaction()) {
    idle_.push_back(std::move(conn));
  } else {
    --open_;
  }
  if (!waiters_.empty()) {
    waiters_.front()->cancel();
    waiters_.pop_front();
  }
}

// The size applies to each loop: 4 loops with 2 each may open 8 connections.
Pools::Pools(const ConnectionOptions& options, std::size_t per_loop, const std::vector<net::any_io_executor>& loops,
             std::chrono::milliseconds wait) {
  for (const auto& loop : loops) pools_.push_back(std::make_unique<Pool>(options, per_loop, loop, wait));
}

// --- Transactions ------------------------------------------------------------------------------------

Transaction::Transaction(Connection& conn) : Transaction(conn, Statements{{"begin", Params{}}}) {}

// The first query travels with the held-back opening: for a request that is begin, identity and
// query in one pipeline, and back() is the query's result. Later queries go alone.
net::awaitable<Result> Transaction::exec_one(std::string sql, Params params) {
  if (begun_) co_return co_await conn_.run(std::move(sql), std::move(params));
  begun_ = true;
  Statements statements = std::move(opening_);
  statements.emplace_back(std::move(sql), std::move(params));
  auto results = co_await conn_.pipeline(std::move(statements));
  co_return std::move(results.back());
}

// With no query run, BEGIN was never sent and there is nothing to commit. A transaction left
// uncommitted is rolled back when its lease ends.
net::awaitable<void> Transaction::commit() {
  if (begun_) co_await conn_.run("commit");
}

RequestTx::RequestTx(Connection& conn, const Identity& identity, bool read_only)
    : Transaction(conn, Statements{{read_only ? kBeginReadOnly : kBegin, Params{}},
                                   {kIdentity, Params{identity.role, identity.claims}}}) {}

net::awaitable<Result> RequestTx::read_one(Connection& conn, Identity identity, std::string sql, Params params) {
  // Without BEGIN the whole pipeline is one implicit transaction that ends at its sync, so the
  // local settings hold for the query and end with it; two statements instead of four.
  Statements statements;
  // The identity goes first, so the query after it already runs under that role and read-only.
  statements.emplace_back(kIdentityReadOnly, Params{identity.role, identity.claims});
  statements.emplace_back(std::move(sql), std::move(params));
  auto results = co_await conn.pipeline(std::move(statements));
  co_return std::move(results.back());
}

}  // namespace zunta::backend::db
