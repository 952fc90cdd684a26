// Requests and responses as the services see them: no Beast types, so handlers stay plain code.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "http/query_string.hpp"

namespace zunta::backend::http {

struct Request {
  std::string method;  // as sent, e.g. "GET"
  std::string target;
  std::string path;
  Params params;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::filesystem::path body_file;  // set instead of body for requests streamed to disk
  std::size_t loop = 0;  // the event loop serving the connection (which pool to use)

  // First value of a header (case-insensitive name), or "".
  std::string_view header(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::filesystem::path file;  // when set, its bytes are the body

  void set(std::string name, std::string value);
  static Response json(int status, const nlohmann::json& body);
  static Response json_text(int status, std::string body);
  static Response empty(int status);
};

// How the server should read the body of a request whose head has arrived.
struct BodyPlan {
  enum class Kind { memory, file } kind = Kind::memory;
  std::uint64_t limit = 0;
  std::filesystem::path file;  // where to write, for Kind::file
};

// One listening port's application: it decides the body plan from the head (or answers at once)
// and then handles the whole request on the connection's event loop. Handlers await the database;
// work that would hold the loop (password hashing, digests of large files) goes to a thread pool.
class Service {
 public:
  virtual ~Service() = default;
  virtual std::variant<BodyPlan, Response> plan(const Request& head) = 0;
  virtual boost::asio::awaitable<Response> handle(Request& request) = 0;
  // The answer when a body exceeds the plan's limit.
  virtual Response too_large(const Request& head, std::uint64_t limit) = 0;
};

}  // namespace zunta::backend::http
