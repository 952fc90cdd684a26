/*
 * Answers one REST request for a table or a procedure of the exposed schema. RestApi::handle first
 * settles what needs no database: profile, media type, preferences, identity, nesting depth and
 * path. It then looks the name up in the schema cache, parses the parameters, builds the SQL and
 * only after that takes a connection. Rows unpacks the single result row and rows_answer turns it
 * into a response. Refusals are returned as PostgREST-style error objects, and database errors
 * thrown on the way are turned into the same form at the end.
 */
#include "rest/rest_api.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "auth/identity.hpp"
#include "core/json_input.hpp"
#include "errors.hpp"
#include "rest/query.hpp"
#include "rest/sql.hpp"

namespace zunta::backend::rest {

using nlohmann::json;
using http::Request;
using http::Response;
namespace net = boost::asio;

namespace {

// wants_object lowers each media type before comparing it with this text, so it must stay in lower
// case.
const char* kObjectMedia = "application/vnd.pgrst.object+json";

json nullable(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

// The four keys are present in each error; an empty detail or hint becomes JSON null instead of an
// empty string.
Response pgrst_error(int status, const std::string& code, const std::string& message, const std::string& details = {},
                     const std::string& hint = {}) {
  return Response::json(status,
                        {{"code", code}, {"details", nullable(details)}, {"hint", nullable(hint)}, {"message", message}});
}

Response from_sql_error(const SqlError& e) { return pgrst_error(e.status, e.code, e.message, e.details, e.hint); }

// The SQLSTATE is passed on as the error code, while the HTTP status is worked out with regard to
// whether the caller is anonymous.
Response from_db_error(const db::Error& e, bool anonymous) {
  return pgrst_error(status_for(e, anonymous), e.sqlstate(), e.what(), e.detail(), e.hint());
}

// The defaults describe a request without a Prefer header: no rows sent back, no count and no
// conflict handling.
struct Prefer {
  bool representation = false;
  bool count = false;
  bool missing_default = false;
  Resolution resolution = Resolution::none;
};

std::string trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// Unknown preferences are ignored, as PostgREST's lenient handling does.
Prefer parse_prefer(const Request& request) {
  Prefer p;
  // Preferences may be spread over several headers, so the loop does not stop at the first match.
  // Where two items set the same field, the later one wins.
  for (const auto& [name, value] : request.headers) {
    if (name != "prefer") continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      const std::string item = trim(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      if (item == "return=representation") p.representation = true;
      else if (item == "return=minimal" || item == "return=headers-only") p.representation = false;
      else if (item == "count=exact" || item == "count=planned" || item == "count=estimated") p.count = true;
      else if (item == "resolution=merge-duplicates") p.resolution = Resolution::merge_duplicates;
      else if (item == "resolution=ignore-duplicates") p.resolution = Resolution::ignore_duplicates;
      else if (item == "missing=default") p.missing_default = true;
    }
  }
  return p;
}

// Whether the caller asked for one object; nullopt when it accepts nothing we produce.
std::optional<bool> wants_object(const Request& request) {
  const std::string_view accept = request.header("accept");
  // A request without an Accept header gets the array form.
  if (accept.empty()) return false;
  bool json_ok = false, object = false;
  std::string_view rest = accept;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string item = trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    // Parameters are cut off, so application/json;q=0.9 counts as application/json and weights
    // have no influence.
    item = trim(item.substr(0, item.find(';')));
    std::transform(item.begin(), item.end(), item.begin(), [](unsigned char c) { return std::tolower(c); });
    if (item == kObjectMedia) object = true;
    else if (item == "application/json" || item == "*/*" || item == "application/*") json_ok = true;
  }
  if (object) return true;
  if (json_ok) return false;
  return std::nullopt;
}

std::string content_range(std::int64_t offset, std::int64_t n, std::optional<std::int64_t> total) {
  const std::string all = total ? std::to_string(*total) : "*";
  if (n <= 0) return "*/" + all;
  return std::to_string(offset) + "-" + std::to_string(offset + n - 1) + "/" + all;
}

Response single_refusal(std::int64_t n) {
  return pgrst_error(406, "PGRST116", "Cannot coerce the result to a single JSON object",
                     "The result contains " + std::to_string(n) + " rows");
}

// The (total, n, body[, first]) row of reads and representations, as an answer.
struct Rows {
  std::optional<std::int64_t> total;
  std::int64_t n = 0;
  std::string body;
  std::optional<std::string> first;

  // Reads row 0 alone: the SQL packs the whole answer into one row, with the body as finished JSON
  // text. The values are copied out because a caller may pass a temporary result.
  explicit Rows(const db::Result& r) {
    // A NULL total means it was not counted; content_range then writes a star for it.
    if (!r.is_null(0, 0)) total = r.integer(0, 0);
    n = r.integer(0, 1);
    body = std::string(r.get(0, 2));
    // The fourth column is there only when the statement was built to return the first row. NULL
    // in it leaves first empty.
    if (r.columns() > 3 && !r.is_null(0, 3)) first = std::string(r.get(0, 3));
  }
};

Response rows_answer(int status, Rows rows, bool single, std::int64_t offset, bool head) {
  // A HEAD request gets the same headers with an empty body. A missing first row is answered as
  // the JSON null.
  Response r = Response::json_text(status, head ? std::string() : (single ? rows.first.value_or("null") : std::move(rows.body)));
  r.set("Content-Range", content_range(offset, rows.n, rows.total));
  return r;
}

// A JSON body as the columns to write and the rows text for the SQL builder.
struct Body {
  std::vector<std::string> columns;
  std::string rows;  // a JSON array of objects, or one object for updates
};

Response too_deep(std::size_t max_depth, const std::string& where) {
  return pgrst_error(400, "PGRST102", json_input::too_deep_message(max_depth), where);
}

// The body is parsed to check it and to collect column names, but the text handed on is the one
// received, so numbers keep their spelling. allow_array is true for inserts and false for updates.
std::variant<Body, Response> read_body(const Request& request, const Query& query, bool allow_array,
                                       bool missing_default, std::size_t max_depth) {
  const auto input = json_input::parse(request.body.empty() ? std::string_view("{}") : std::string_view(request.body), max_depth);
  // The depth fault is tested before the value is looked at, so the caller learns the real cause
  // instead of a general message about invalid JSON.
  if (input.fault == json_input::Fault::too_deep) return too_deep(max_depth, "in the request body");
  const json& parsed = input.value;
  if (parsed.is_discarded() || !(parsed.is_object() || (allow_array && parsed.is_array()))) {
    return pgrst_error(400, "PGRST102", "Empty or invalid json",
                       allow_array ? "a JSON object or an array of objects is expected" : "a JSON object is expected");
  }
  Body body;
  // A columns parameter settles the list by itself, so no keys are gathered from the rows.
  if (query.columns) {
    body.columns = *query.columns;
  } else {
    std::set<std::string> seen;
    std::optional<std::set<std::string>> first_keys;
    // Adds the keys not seen before to the column list and tells whether the row has the same keys
    // as the first one. For [{"a":1},{"a":2,"b":3}] the columns become a and b, and the second
    // call returns false.
    const auto collect = [&](const json& row) -> bool {
      std::set<std::string> keys;
      for (auto it = row.begin(); it != row.end(); ++it) {
        keys.insert(it.key());
        if (seen.insert(it.key()).second) body.columns.push_back(it.key());
      }
      if (!first_keys) first_keys = keys;
      return *first_keys == keys;
    };
    bool uniform = true;
    if (parsed.is_array()) {
      for (const auto& row : parsed) {
        if (!row.is_object()) return pgrst_error(400, "PGRST102", "Empty or invalid json", "every row must be an object");
        // collect must stay on the left: behind a false uniform it would be skipped, and columns
        // that appear only in later rows would be lost.
        uniform = collect(row) && uniform;
      }
    } else {
      collect(parsed);
    }
    if (missing_default && !uniform) {
      return pgrst_error(400, "PGRST100", "missing=default needs every row to name the same columns on this server");
    }
  }
  if (parsed.is_array()) {
    body.rows = request.body;
  } else if (allow_array) {
    // Inserts take an array, so a single object is wrapped: {"a":1} becomes [{"a":1}].
    body.rows = "[" + request.body + "]";
  } else {
    body.rows = request.body.empty() ? "{}" : request.body;
  }
  return body;
}

// A procedure argument from a JSON value (POST) or query text (GET).
ArgValue argument(const std::string& name, const json& value, const FunctionArg* declared) {
  // A JSON null leaves text empty, which keeps it apart from an empty string.
  ArgValue arg{name, std::nullopt, false};
  if (value.is_null()) return arg;
  if (value.is_string()) {
    // Strings are passed without their JSON quotes. Arguments from a GET arrive as strings too and
    // take this branch.
    arg.text = value.get<std::string>();
  } else {
    arg.text = value.dump();
    // The flag is set only when the parameter is declared as an array; a JSON array for a
    // parameter of another type stays plain JSON text.
    arg.json_array = value.is_array() && declared && declared->is_array;
  }
  return arg;
}

}  // namespace

RestApi::RestApi(const Settings& settings, db::Pools& requests, std::shared_ptr<const db::SchemaCache> schema)
    : settings_(settings), requests_(requests), schema_(std::move(schema)) {}

// The request is still read after the coroutine has been suspended, through method and
// request.loop, so it must outlive the whole call.
net::awaitable<Response> RestApi::handle(const Request& request, std::string_view path) {
  const std::string& method = request.method;
  const bool reading = method == "GET" || method == "HEAD";
  // Reads name their schema in Accept-Profile and writes in Content-Profile. An absent header
  // passes, since one schema is exposed.
  const std::string_view profile = request.header(reading ? "accept-profile" : "content-profile");
  if (!profile.empty() && profile != schema_->schema) {
    co_return pgrst_error(406, "PGRST106", "Invalid schema: " + std::string(profile),
                       "", "Only the following schemas are exposed: " + schema_->schema);
  }
  const auto media = wants_object(request);
  if (!media) co_return pgrst_error(406, "PGRST107", "None of these media types are available: " + std::string(request.header("accept")));
  const bool single = *media;
  const Prefer prefer = parse_prefer(request);

  auto who = auth::request_identity(request, settings_, auth::unix_now());
  if (auto* failure = std::get_if<jwt::Failure>(&who)) {
    Response r = pgrst_error(401, "PGRST301", jwt::describe(*failure));
    // The challenge header repeats the reason given in the body, in the form bearer token clients
    // expect.
    r.set("WWW-Authenticate", std::string("Bearer error=\"invalid_token\", error_description=\"") +
                                  jwt::describe(*failure) + "\"");
    co_return r;
  }
  const db::Identity identity = std::get<db::Identity>(who);
  const bool anonymous = identity.role == "anon";
  const auto max_depth = static_cast<std::size_t>(settings_.max_json_depth);
  // Filter values and procedure arguments reach PostgreSQL's JSON and array parsers as they are.
  for (const auto& param : request.params) {
    if (!json_input::within_depth(param.second, max_depth)) {
      co_return pgrst_error(400, "PGRST100", json_input::too_deep_message(max_depth), "in the parameter " + param.first);
    }
  }

  // A path needs at least one character after the slash, so a bare / ends here and the name below
  // is not empty for a table.
  if (path.size() < 2 || path.front() != '/') co_return pgrst_error(404, "PGRST125", "Invalid path specified in request URL");
  std::string name(path.substr(1));
  const bool rpc = name.rfind("rpc/", 0) == 0;
  if (rpc) name = name.substr(4);

  try {
    if (rpc) {
      // A name can stand for several overloads; which one is meant is decided later from the
      // argument names.
      const auto* overloads = schema_->function(name);
      const auto not_found = [&](const std::vector<std::string>& keys) {
        std::string list;
        for (const auto& k : keys) list += (list.empty() ? "" : ", ") + k;
        return pgrst_error(404, "PGRST202",
                           "Could not find the function " + schema_->schema + "." + name + "(" + list +
                               ") in the schema cache");
      };
      if (!overloads) co_return not_found({});
      if (method != "POST" && !reading) co_return pgrst_error(405, "PGRST101", "Only GET, HEAD and POST are allowed on procedures");

      // No overload is chosen yet, so the names of all of them are pooled to tell arguments from
      // filters.
      std::set<std::string> arg_names;
      for (const auto& fn : *overloads) {
        for (const auto& a : fn.args) arg_names.insert(a.name);
      }
      // On a POST the arguments come from the body, so the test answers false and plain keys
      // filter the result. On a GET an argument name wins over a result column of the same name.
      auto parsed = parse_query(request.params, [&](const std::string& key) { return reading && arg_names.count(key) > 0; });
      if (auto* e = std::get_if<ParseError>(&parsed)) co_return pgrst_error(400, "PGRST100", e->message, e->details);
      const Query& query = std::get<Query>(parsed);

      json args = json::object();
      if (reading) {
        // Assigning by key means that the last value wins when an argument is repeated.
        for (const auto& [k, v] : query.arguments) args[k] = v;
      } else {
        auto input = json_input::parse(request.body.empty() ? std::string_view("{}") : std::string_view(request.body), max_depth);
        if (input.fault == json_input::Fault::too_deep) co_return too_deep(max_depth, "in the procedure arguments");
        args = std::move(input.value);
        // Invalid JSON ends here too, since a discarded value is not an object.
        if (!args.is_object()) co_return pgrst_error(400, "PGRST102", "Empty or invalid json", "procedure arguments are a JSON object");
      }
      std::vector<std::string> keys;
      for (auto it = args.begin(); it != args.end(); ++it) keys.push_back(it.key());
      const Function* fn = resolve_function(*overloads, keys);
      if (!fn) co_return not_found(keys);
      // GET and HEAD are meant to be free of side effects, so a volatile function has to be called
      // with POST. This waits for the overload, because volatility belongs to the function chosen.
      if (reading && fn->is_volatile) {
        co_return pgrst_error(405, "PGRST101", "This procedure changes data; call it with POST");
      }
      std::vector<ArgValue> values;
      for (auto it = args.begin(); it != args.end(); ++it) {
        const auto declared = std::find_if(fn->args.begin(), fn->args.end(), [&](const FunctionArg& a) { return a.name == it.key(); });
        // The undeclared case is passed as a null pointer, so the end iterator is not
        // dereferenced.
        values.push_back(argument(it.key(), it.value(), declared == fn->args.end() ? nullptr : &*declared));
      }
      // A procedure returning one row answers it as an object, so its first row is asked for too.
      const bool as_object = single || !fn->returns_set;
      // Building comes before acquire, so a request refused by the builder does not occupy a
      // connection.
      auto built = build_call(*fn, values, query, {prefer.count, as_object});
      if (auto* e = std::get_if<SqlError>(&built)) co_return from_sql_error(*e);
      const Statement& st = std::get<Statement>(built);

      auto lease = co_await requests_.at(request.loop).acquire();
      db::RequestTx tx(*lease, identity, !fn->is_volatile);
      const db::Result result = co_await tx.exec(st.sql, st.params);
      if (fn->shape == ReturnShape::none) {
        co_await tx.commit();
        co_return Response::empty(204);
      }
      // A single scalar is read directly from the first column and does not have the layout Rows
      // expects, so this must return before Rows is built.
      if (!fn->returns_set && fn->shape == ReturnShape::scalar) {
        co_await tx.commit();
        // SQL NULL is the JSON null, never an empty body.
        const std::string body = result.is_null(0, 0) ? "null" : std::string(result.get(0, 0));
        co_return Response::json_text(200, method == "HEAD" ? std::string() : body);
      }
      Rows rows(result);
      if (single && rows.n != 1) co_return single_refusal(rows.n);  // rolled back: nothing it did stays
      co_await tx.commit();
      if (!fn->returns_set && !rows.first) rows.first = "null";
      co_return rows_answer(200, std::move(rows), as_object, query.offset.value_or(0), method == "HEAD");
    }

    const Relation* rel = schema_->relation(name);
    if (!rel) {
      co_return pgrst_error(404, "PGRST205", "Could not find the table '" + schema_->schema + "." + name + "' in the schema cache");
    }
    auto parsed = parse_query(request.params);
    if (auto* e = std::get_if<ParseError>(&parsed)) co_return pgrst_error(400, "PGRST100", e->message, e->details);
    const Query& query = std::get<Query>(parsed);

    if (reading) {
      // The flag single asks for the first row as well, which rows_answer then sends in place of
      // the array.
      auto built = build_read(*rel, query, {prefer.count, single});
      if (auto* e = std::get_if<SqlError>(&built)) co_return from_sql_error(*e);
      const Statement& st = std::get<Statement>(built);
      auto lease = co_await requests_.at(request.loop).acquire();
      Rows rows(co_await db::RequestTx::read_once(*lease, identity, st.sql, st.params));
      // Both no row and several rows are refused when one object was asked for; the message gives
      // the number found.
      if (single && rows.n != 1) co_return single_refusal(rows.n);
      co_return rows_answer(200, std::move(rows), single, query.offset.value_or(0), method == "HEAD");
    }

    // Asking for a single object implies a representation, because the rows must come back to be
    // counted and sent.
    const WriteOptions options{prefer.representation || single, single, prefer.resolution};
    // The starting value is a placeholder: each branch below either assigns a statement or error
    // from a builder, or returns.
    std::variant<Statement, SqlError> built = SqlError{};
    if (method == "POST") {
      auto body = read_body(request, query, true, prefer.missing_default, max_depth);
      if (auto* r = std::get_if<Response>(&body)) co_return *r;
      auto& b = std::get<Body>(body);
      built = build_insert(*rel, query, b.columns, std::move(b.rows), options);
    } else if (method == "PATCH") {
      auto body = read_body(request, query, false, false, max_depth);
      if (auto* r = std::get_if<Response>(&body)) co_return *r;
      auto& b = std::get<Body>(body);
      built = build_update(*rel, query, b.columns, std::move(b.rows), options);
    } else if (method == "DELETE") {
      built = build_delete(*rel, query, options);
    } else {
      // The method is judged after the table lookup and the query parsing, so an unknown table
      // answers 404 whatever the method.
      co_return pgrst_error(405, "PGRST117", "Unsupported HTTP method: " + method);
    }
    if (auto* e = std::get_if<SqlError>(&built)) co_return from_sql_error(*e);
    const Statement& st = std::get<Statement>(built);

    auto lease = co_await requests_.at(request.loop).acquire();
    db::RequestTx tx(*lease, identity, false);
    const db::Result result = co_await tx.exec(st.sql, st.params);
    // Updates and deletes answer 200 when rows are sent back and 204 when the body is empty; an
    // insert answers 201 either way.
    const int success = method == "POST" ? 201 : (options.representation ? 200 : 204);
    if (!options.representation) {
      co_await tx.commit();
      Response r = Response::empty(success);
      if (prefer.count) r.set("Content-Range", "*/" + std::to_string(result.affected()));
      co_return r;
    }
    Rows rows(result);
    if (single && rows.n != 1) co_return single_refusal(rows.n);  // rolled back
    co_await tx.commit();
    // The rows returned are the rows written, so their number serves as the total: three rows give
    // 0-2/3.
    if (prefer.count) rows.total = rows.n;
    co_return rows_answer(success, std::move(rows), single, 0, false);
  } catch (const db::Error& e) {
    // Failures while acquiring, executing or committing all arrive here. A handler may not use
    // co_await, so the answer is built without further database work.
    co_return from_db_error(e, anonymous);
  }
}

}  // namespace zunta::backend::rest
