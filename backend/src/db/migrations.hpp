// The migration runner: forward-only SQL files named <14-digit timestamp>_<name>.sql, applied at
// start in name order, each in its own transaction, recorded with its digest.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "db/db.hpp"

namespace zunta::backend::db {

// Applies what is missing and answers the versions it applied. Servers starting together take
// turns under an advisory lock. Throws std::runtime_error when a file that was applied has
// changed or disappeared (forward only: write a new migration instead) or a name is malformed.
std::vector<std::string> migrate(Connection& admin, const std::filesystem::path& dir);

// Sets the password the request pool logs in with, as a SCRAM verifier computed client-side.
void set_authenticator_password(Connection& admin, const std::string& password);

}  // namespace zunta::backend::db
