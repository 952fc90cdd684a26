/*
 * Brings the schema up to the SQL files in a folder and sets one role's login password. The files
 * are listed and checked first; then, under an advisory lock, each is compared with the table of
 * applied versions and either skipped or run in its own transaction. Later runs rely on the
 * versions and digests stored there.
 */
#include "db/migrations.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "core/crypto.hpp"

namespace zunta::backend::db {

namespace {

// Any constant will do; it only has to be the same for every server of this schema.
constexpr const char* kLockKey = "7290534812";

struct File {
  std::string version;
  std::string name;
  std::filesystem::path path;
};

// Versions have a fixed 14 digits, so comparing them as text gives numeric order. A .sql file
// named otherwise, such as 1_init.sql, stops the run, while other extensions are skipped.
std::vector<File> list_files(const std::filesystem::path& dir) {
  static const std::regex pattern(R"(^(\d{14})_([a-z0-9_]+)\.sql$)");
  if (!std::filesystem::is_directory(dir)) throw std::runtime_error("migrations folder " + dir.string() + " is missing");
  std::vector<File> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".sql") continue;
    std::smatch m;
    if (!std::regex_match(name, m, pattern)) {
      throw std::runtime_error("migration " + name + " is not named <14-digit timestamp>_<lower_case_name>.sql");
    }
    files.push_back({m[1], m[2], entry.path()});
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.version < b.version; });
  for (std::size_t i = 1; i < files.size(); ++i) {
    if (files[i].version == files[i - 1].version) throw std::runtime_error("two migrations share version " + files[i].version);
  }
  return files;
}

// Binary mode avoids newline translation, so the digest covers the bytes as they are on disk.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<std::string> migrate(Connection& admin, const std::filesystem::path& dir) {
  const auto files = list_files(dir);
  // Taken before the table is read: a second server waits here, then sees the first one's rows and
  // skips those files. The lock belongs to the session and outlasts the transactions below.
  admin.exec("select pg_advisory_lock($1::bigint)", {kLockKey});
  std::vector<std::string> applied_now;
  try {
    admin.exec_script(
        "create schema if not exists zunta_migrations;"
        "create table if not exists zunta_migrations.applied ("
        "  version text primary key, name text not null, sha256 text not null,"
        "  applied_at timestamptz not null default now());"
        "revoke all on schema zunta_migrations from public;");
    std::map<std::string, std::string> done;
    const Result rows = admin.exec("select version, sha256 from zunta_migrations.applied");
    for (int i = 0; i < rows.rows(); ++i) done.emplace(rows.get(i, 0), rows.get(i, 1));

    for (const auto& file : files) {
      const std::string text = read(file.path);
      const std::string digest = crypto::sha256_hex(text);
      if (const auto it = done.find(file.version); it != done.end()) {
        if (it->second != digest) {
          throw std::runtime_error("migration " + file.path.filename().string() +
                                   " changed after it was applied; migrations are forward only: add a new one");
        }
        // Whatever stays in the map has no file: with 1, 2 and 3 applied and files 1 and 3
        // present, 2 remains.
        done.erase(it);
        continue;
      }
      // Script and bookkeeping row commit together or not at all, so a script must not commit by
      // itself or use statements PostgreSQL refuses inside a transaction block.
      admin.exec("begin");
      try {
        admin.exec_script(text);
        admin.exec("insert into zunta_migrations.applied (version, name, sha256) values ($1, $2, $3)",
                   {file.version, file.name, digest});
        admin.exec("commit");
      } catch (const Error& e) {
        // Until this runs, the failed transaction refuses further statements, including the unlock
        // in the outer handler.
        admin.exec_script("rollback");
        throw std::runtime_error("migration " + file.path.filename().string() + " failed: " + e.what() +
                                 (e.detail().empty() ? "" : " (" + e.detail() + ")"));
      }
      applied_now.push_back(file.version);
    }
    if (!done.empty()) {
      throw std::runtime_error("migration " + done.begin()->first +
                               " was applied to this database but its file is gone; this server is older than the database");
    }
  } catch (...) {
    try {
      // An Error here is swallowed so the first exception gets through; the server drops the lock
      // when the session ends.
      admin.exec("select pg_advisory_unlock($1::bigint)", {kLockKey});
    } catch (const Error&) {
    }
    throw;
  }
  admin.exec("select pg_advisory_unlock($1::bigint)", {kLockKey});
  return applied_now;
}

void set_authenticator_password(Connection& admin, const std::string& password) {
  // ALTER ROLE takes no parameters; the verifier is computed here and passed as an escaped literal.
  const std::string verifier = admin.encrypt_password(password, "authenticator");
  // The role must already exist, or this throws.
  admin.exec("alter role authenticator with login password " + admin.escape_literal(verifier));
}

}  // namespace zunta::backend::db
