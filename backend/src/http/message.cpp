/*
 * Finds and sets HTTP headers without regard to letter case, and builds JSON and bodiless
 * responses on top of that.
 */
#include "http/message.hpp"

#include <algorithm>
#include <cctype>

namespace zunta::backend::http {

namespace {
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, which bytes above 0x7F
           // become where char is signed, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

std::string_view Request::header(std::string_view name) const {
  // The first match wins when a header repeats; an absent header and an empty one look the same to
  // the caller.
  for (const auto& [k, v] : headers) {
    if (iequals(k, name)) return v;
  }
  return {};
}

void Response::set(std::string name, std::string value) {
  // Overwriting keeps the stored spelling: setting "content-type" after json_text changes the
  // value under "Content-Type" and adds no second entry.
  for (auto& [k, v] : headers) {
    if (iequals(k, name)) {
      v = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

// Answers often echo what the request held; bytes that are not UTF-8 become U+FFFD instead of
// failing the answer.
Response Response::json(int status, const nlohmann::json& body) {
  return json_text(status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Response Response::json_text(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  r.set("Content-Type", "application/json; charset=utf-8");
  return r;
}

Response Response::empty(int status) {
  Response r;
  r.status = status;
  return r;
}

}  // namespace zunta::backend::http
