// How database refusals become HTTP statuses, shared by the REST front and the file service.
#pragma once

#include <string>

#include "db/db.hpp"

namespace zunta::backend {

// PostgREST's table: permission 401 for the anonymous, 403 otherwise; conflicts 409; unknown
// functions and tables 404; faults of the server or the database 500, an unreachable database
// 503; what the request asked for (bad values, raised refusals, limits) 400.
int status_for(const db::Error& error, bool anonymous);

// The refusal prefixes of our procedures, for services that answer them with their own status.
int status_for_refusal(const std::string& message);

}  // namespace zunta::backend
