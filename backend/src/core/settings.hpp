// The server's settings: one JSON file generated outside the repository (scripts/lib/backend.sh).
// Secrets live only there; nothing here has a default secret.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zunta::backend {

struct DatabaseSettings {
  std::string host = "127.0.0.1";
  int port = 5432;
  std::string name;
  std::string admin_user;
  std::string admin_password;
  std::string authenticator_password;
  int pool_size = 8;
  int connect_timeout_seconds = 5;
  int statement_timeout_ms = 15000;
};

// The DWG converter: an engine program run on each finalized drawing source. None by default: the
// stand-in then marks every DWG `unsupported`.
struct DwgConverterSettings {
  // An absolute program path and its first arguments; the input and output paths follow them.
  std::vector<std::string> command;
  int timeout_seconds = 300;
  std::int64_t max_output_bytes = 192ll * 1024 * 1024;
  std::int64_t memory_limit_bytes = 0;  // 0: no limit of the converter's own
  int parallel = 2;
};

struct Settings {
  std::string listen_address = "127.0.0.1";
  int api_port = 54321;   // 0 picks a free port (tests)
  int file_port = 54322;  // 0 picks a free port
  std::string public_url;        // empty: http://<listen address>:<bound api port>
  std::string file_service_url;  // empty: http://<listen address>:<bound file port>
  DatabaseSettings database;

  std::string jwt_secret;
  std::string publishable_key;
  std::string file_signing_secret;

  std::vector<std::string> redirect_allow_list;
  bool require_email_confirmation = false;

  std::filesystem::path outbox_dir;
  std::filesystem::path files_dir;
  std::filesystem::path migrations_dir;

  int access_token_seconds = 3600;
  int refresh_reuse_seconds = 10;  // two tabs may refresh with the same token at once
  int one_time_token_seconds = 3600;
  int upload_address_seconds = 600;
  int download_address_seconds = 300;
  std::int64_t max_upload_bytes = 256ll * 1024 * 1024;
  int threads = 8;
  // How deeply outside JSON may nest (request bodies, procedure arguments, filter values). The
  // page's deepest documents nest about ten levels; PostgreSQL's own parser gives up in the
  // thousands.
  int max_json_depth = 64;
  // Realtime: a socket that sends nothing (not even a heartbeat) this long is closed; the client
  // beats every 25 s, so the default allows two missed beats.
  int realtime_silence_seconds = 50;
  // Bytes a socket may have waiting to be written (limits::kRealtimeQueueBytes by default).
  std::int64_t realtime_queue_bytes = 0;
  bool log_requests = false;
  // Product image uploads each account may make per window (0: no limit); past it, 429
  // `rate_limited`. The window is a setting so tests need not wait an hour.
  int library_image_uploads_per_window = 0;
  int library_image_upload_window_seconds = 3600;
  DwgConverterSettings dwg_converter;
};

// Throws std::runtime_error naming the file and the offending key.
Settings load_settings(const std::filesystem::path& path);
Settings parse_settings(const std::string& text, const std::string& source);

}  // namespace zunta::backend
