#include "errors.hpp"

namespace zunta::backend {

int status_for(const db::Error& error, bool anonymous) {
  const std::string& s = error.sqlstate();
  const auto in_class = [&](const char* prefix) { return s.rfind(prefix, 0) == 0; };
  if (error.unavailable()) return 503;
  if (s == "42501") return anonymous ? 401 : 403;
  // Conflicts; a serialisation failure or a deadlock may simply be tried again.
  if (s == "23505" || s == "23503" || s == "40001" || s == "40P01") return 409;
  if (s == "57014") return 504;
  if (s == "25006") return 405;
  if (s == "42883" || s == "42P01") return 404;
  if (in_class("0L") || in_class("0P") || in_class("28")) return 403;
  if (s == "P0001") return 400;
  // Faults of this server or of the database itself.
  if (s == "42P17" || in_class("09") || in_class("25") || in_class("2D") || in_class("38") || in_class("39") ||
      in_class("3B") || in_class("40") || in_class("55") || in_class("57") || in_class("58") || in_class("F0") ||
      in_class("HV") || in_class("P0") || in_class("XX")) {
    return 500;
  }
  // The rest answers what the request asked for: bad values, broken constraints, names and
  // operators that do not fit. Class 54 (a limit of the database) too: only a request's own input
  // can reach one here.
  return 400;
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
