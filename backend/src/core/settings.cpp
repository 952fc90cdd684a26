/*
 * Turns one JSON text into a checked settings value. The file is read whole and parsed, then small
 * readers copy each key over the default already in place, checking type and range on the way.
 * Absent optional keys keep their defaults. The first bad key throws, so a caller gets a complete
 * value or none. Unknown keys are ignored.
 */
#include "core/settings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace zunta::backend {

namespace {

using nlohmann::json;

// Reads typed keys from one JSON object. It holds references, so the object and the source name
// must outlive it; `prefix` puts the nested path in messages, as in "database.port".
struct Reader {
  const json& object;
  const std::string& source;
  std::string prefix;

  [[noreturn]] void fail(const std::string& key, const std::string& what) const {
    throw std::runtime_error("settings " + source + ": \"" + prefix + key + "\" " + what);
  }
  // An explicit null counts as absent: an optional key keeps its default and a required one fails.
  const json* find(const std::string& key) const {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
  }
  void text(const std::string& key, std::string& out, bool required = false, std::size_t min_length = 0) const {
    const json* v = find(key);
    if (!v) {
      if (required) fail(key, "is required");
      return;
    }
    if (!v->is_string()) fail(key, "must be a string");
    out = v->get<std::string>();
    // The minimum applies to a value that is present, even when the key is optional; size() counts
    // bytes, so "é" in UTF-8 counts as two.
    if (out.size() < min_length) fail(key, "must be at least " + std::to_string(min_length) + " characters long");
  }
  // `min` and `max` must fit in T, because the value is cast after the range check and a wider
  // range would be cut silently.
  template <typename T>
  void number(const std::string& key, T& out, long long min, long long max) const {
    const json* v = find(key);
    if (!v) return;
    // A number written with a fraction or exponent is refused, even 5.0, since the parser stores
    // it as floating point.
    if (!v->is_number_integer()) fail(key, "must be an integer");
    // An integer from 2^63 up to 2^64 - 1 turns negative here, and the range check refuses it
    // because the minimums passed in this file are zero or more.
    const long long n = v->get<long long>();
    if (n < min || n > max) fail(key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    out = static_cast<T>(n);
  }
  void flag(const std::string& key, bool& out) const {
    const json* v = find(key);
    if (!v) return;
    if (!v->is_boolean()) fail(key, "must be true or false");
    out = v->get<bool>();
  }
  void path(const std::string& key, std::filesystem::path& out, bool required) const {
    std::string s;
    text(key, s, required);
    if (!s.empty()) out = s;
  }
};

}  // namespace

Settings parse_settings(const std::string& text, const std::string& source) {
  // Parsing without exceptions gives a discarded value for bad text, so broken JSON and a
  // top-level array both end in the same "not a JSON object" error.
  const json root = json::parse(text, nullptr, false);
  if (!root.is_object()) throw std::runtime_error("settings " + source + ": not a JSON object");
  Settings s;
  // `r` points into `root` and `source`, which both live until the function returns.
  const Reader r{root, source, ""};
  r.text("listenAddress", s.listen_address);
  r.number("apiPort", s.api_port, 0, 65535);
  r.number("filePort", s.file_port, 0, 65535);
  r.text("publicUrl", s.public_url);
  r.text("fileServiceUrl", s.file_service_url);
  // The secrets have a minimum length and no default, so a file without them stops the load.
  r.text("jwtSecret", s.jwt_secret, true, 32);
  r.text("publishableKey", s.publishable_key, true, 16);
  r.text("fileSigningSecret", s.file_signing_secret, true, 32);
  r.flag("requireEmailConfirmation", s.require_email_confirmation);
  r.flag("logRequests", s.log_requests);
  r.path("outboxDir", s.outbox_dir, true);
  r.path("filesDir", s.files_dir, true);
  r.path("migrationsDir", s.migrations_dir, false);
  r.number("accessTokenSeconds", s.access_token_seconds, 1, 7 * 24 * 3600);
  r.number("refreshReuseSeconds", s.refresh_reuse_seconds, 0, 3600);
  r.number("oneTimeTokenSeconds", s.one_time_token_seconds, 1, 7 * 24 * 3600);
  r.number("uploadAddressSeconds", s.upload_address_seconds, 1, 24 * 3600);
  r.number("downloadAddressSeconds", s.download_address_seconds, 1, 24 * 3600);
  // The upper bound 1ll << 40 is 1 TiB; the ll keeps the shift in 64 bits, where a plain int would
  // overflow.
  r.number("maxUploadBytes", s.max_upload_bytes, 1, 1ll << 40);
  r.number("threads", s.threads, 1, 256);
  r.number("maxJsonDepth", s.max_json_depth, 1, 1000);
  r.number("realtimeSilenceSeconds", s.realtime_silence_seconds, 1, 3600);
  r.number("realtimeQueueBytes", s.realtime_queue_bytes, 1024, 1ll << 40);
  r.number("libraryImageUploadsPerWindow", s.library_image_uploads_per_window, 0, 1000000);
  r.number("libraryImageUploadWindowSeconds", s.library_image_upload_window_seconds, 1, 7 * 24 * 3600);

  if (const json* list = r.find("redirectAllowList")) {
    if (!list->is_array()) r.fail("redirectAllowList", "must be a list of addresses");
    for (const auto& item : *list) {
      if (!item.is_string() || item.get_ref<const std::string&>().rfind("http", 0) != 0) {
        r.fail("redirectAllowList", "must hold http(s) addresses");
      }
      s.redirect_allow_list.push_back(item.get<std::string>());
    }
  }

  // The whole block is optional; without it the defaults stay and the command list is empty.
  if (const json* converter = r.find("dwgConverter")) {
    if (!converter->is_object()) r.fail("dwgConverter", "must be an object");
    // A second reader over the nested object makes errors read "dwgConverter.command" instead of
    // "command".
    const Reader c{*converter, source, "dwgConverter."};
    if (const json* command = c.find("command")) {
      if (!command->is_array()) c.fail("command", "must be a list of strings");
      for (const auto& part : *command) {
        if (!part.is_string() || part.get_ref<const std::string&>().empty()) c.fail("command", "must be a list of non-empty strings");
        s.dwg_converter.command.push_back(part.get<std::string>());
      }
      // Run without a shell and without a search path: the program is named exactly.
      if (!s.dwg_converter.command.empty() && s.dwg_converter.command.front().front() != '/') {
        c.fail("command", "must start with an absolute program path");
      }
    }
    c.number("timeoutSeconds", s.dwg_converter.timeout_seconds, 1, 24 * 3600);
    c.number("maxOutputBytes", s.dwg_converter.max_output_bytes, 1, 1ll << 40);
    c.number("memoryLimitBytes", s.dwg_converter.memory_limit_bytes, 0, 1ll << 44);
    c.number("parallel", s.dwg_converter.parallel, 1, 64);
  }

  const json* db = r.find("database");
  // find() gives a null pointer for a missing key, so it is tested before the type; unlike the
  // converter, this block must be present.
  if (!db || !db->is_object()) r.fail("database", "must be an object");
  const Reader d{*db, source, "database."};
  d.text("host", s.database.host);
  d.number("port", s.database.port, 1, 65535);
  d.text("name", s.database.name, true, 1);
  d.text("adminUser", s.database.admin_user, true, 1);
  d.text("adminPassword", s.database.admin_password, true, 16);
  d.text("authenticatorPassword", s.database.authenticator_password, true, 16);
  d.number("poolSize", s.database.pool_size, 1, 512);
  d.number("connectTimeoutSeconds", s.database.connect_timeout_seconds, 1, 120);
  // From a tenth of a second up to one hour, in milliseconds.
  d.number("statementTimeoutMs", s.database.statement_timeout_ms, 100, 3600 * 1000);
  return s;
}

Settings load_settings(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("settings " + path.string() + ": cannot be read");
  std::stringstream text;
  // An empty file leaves the text empty, and parse_settings then refuses it as not a JSON object.
  text << in.rdbuf();
  return parse_settings(text.str(), path.string());
}

}  // namespace zunta::backend
