#include "errors.hpp"

namespace zunta::backend {

int status_for(const db::Error& error, bool anonymous) {
  const std::string& s = error.sqlstate();
  if (error.unavailable()) return 503;
  if (s == "42501") return anonymous ? 401 : 403;
  if (s == "23505" || s == "23503" || s == "40001" || s == "40P01") return 409;
  if (s == "57014") return 504;
  if (s == "P0001" || s.rfind("22", 0) == 0 || s.rfind("23", 0) == 0 || s == "42703" || s == "42883" ||
      s == "42P01" || s == "42804" || s == "42P18" || s == "2201B") {
    return 400;
  }
  return 500;
}

int status_for_refusal(const std::string& message) {
  const auto starts = [&](const char* prefix) { return message.rfind(prefix, 0) == 0; };
  if (starts("AUTH:")) return 401;
  if (starts("FORBIDDEN:")) return 403;
  if (starts("NOT_FOUND:")) return 404;
  if (starts("CONFLICT:")) return 409;
  if (starts("TOO_LARGE:")) return 413;
  return 400;
}

}  // namespace zunta::backend
