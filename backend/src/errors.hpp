// How database refusals become HTTP statuses, shared by the REST front and the file service.
#pragma once

#include <string>

#include "db/db.hpp"

namespace zunta::backend {

// PostgREST's conventions: permission 401 for the anonymous, 403 otherwise; constraint
// conflicts 409; bad input 400; raised refusals 400; an unreachable database 503.
int status_for(const db::Error& error, bool anonymous);

// The refusal prefixes of our procedures, for services that answer them with their own status.
int status_for_refusal(const std::string& message);

}  // namespace zunta::backend
