/*
 * Writes each message as one .eml file in the outbox directory. The text goes to a .part file
 * first, which is narrowed to the owner and then renamed, so the final name appears only on a
 * finished file.
 */
#include "auth/outbox.hpp"

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "core/crypto.hpp"

namespace zunta::backend::auth {

namespace {
std::string utc_stamp(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, format, &tm);
  return buffer;
}
}  // namespace

Outbox::Outbox(std::filesystem::path dir) : dir_(std::move(dir)) {}

std::filesystem::path Outbox::send(const std::string& to, const std::string& subject, const std::string& text,
                                   const std::string& kind) {
  std::filesystem::create_directories(dir_);
  // The UTC stamp makes names sort by time; the random part (6 bytes, 8 characters) keeps apart
  // messages of one kind sent within the same second.
  const auto path = dir_ / (utc_stamp("%Y%m%dT%H%M%SZ") + "-" + kind + "-" + crypto::random_token(6) + ".eml");
  const auto tmp = path.string() + ".part";
  {
    // The enclosing block closes the stream, which flushes it, before the permissions change and
    // the rename.
    std::ofstream out(tmp, std::ios::binary);
    out << "From: Zunta <no-reply@zunta.invalid>\r\n"
        << "To: " << to << "\r\n"
        << "Subject: " << subject << "\r\n"
        << "Date: " << utc_stamp("%a, %d %b %Y %H:%M:%S +0000") << "\r\n"
        << "MIME-Version: 1.0\r\n"
        << "Content-Type: text/plain; charset=utf-8\r\n\r\n"
        << text;
    if (!out) throw std::runtime_error("the outbox " + dir_.string() + " cannot be written");
  }
  // Links in the message are credentials: only the owner may read it.
  std::filesystem::permissions(tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::rename(tmp, path);
  return path;
}

}  // namespace zunta::backend::auth
