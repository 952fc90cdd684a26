#pragma once
// Test-time stand-ins for the update service: certificates made with the openssl tool (a test
// authority and server certificates for chosen names), an HTTPS server on a loopback port answering
// from a routing function, a CONNECT proxy, and minisign keys and signatures made with Debian's
// minisign tool. Shared by the updater's unit tests and the desktop update test.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zunta::testsupport {

// Runs a program (no shell) and answers its exit code; its output goes to `output` when given.
int run_program(const std::vector<std::string>& argv, std::string* output = nullptr);

struct ServerCertificate {
  std::filesystem::path cert;  // PEM
  std::filesystem::path key;   // PEM
};

// A certificate authority made in `dir` at test time.
class TestAuthority {
 public:
  TestAuthority(std::filesystem::path dir, const std::string& name);
  const std::filesystem::path& cert() const { return cert_; }
  // A server certificate for the subject alternative names ("IP:127.0.0.1", "DNS:localhost").
  ServerCertificate issue(const std::string& file_stem, const std::vector<std::string>& names) const;

 private:
  std::filesystem::path dir_, cert_, key_;
};

struct Answer {
  unsigned status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds stall{0};  // wait this long before answering
};

class HttpsServer {
 public:
  using Route = std::function<Answer(const std::string& target)>;
  HttpsServer(const ServerCertificate& certificate, Route route);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  std::uint16_t port() const;
  // "https://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path) const;
  // The targets asked for so far, in order.
  std::vector<std::string> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An http proxy that opens CONNECT tunnels on loopback and records what was asked of it.
class ConnectProxy {
 public:
  ConnectProxy();
  ~ConnectProxy();
  std::uint16_t port() const;
  std::vector<std::string> tunnels() const;  // "host:port" of each CONNECT

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A minisign key pair made with the minisign tool (no password).
struct MinisignKey {
  std::filesystem::path public_file, secret_file;
  std::string public_text() const;    // the .pub file
  std::string public_base64() const;  // its base64, as build settings carry it
};

MinisignKey make_minisign_key(const std::filesystem::path& dir, const std::string& stem);

// Signs `file` with the tool (prehashed unless `legacy`) and answers the .minisig file's text.
std::string minisign_sign(const MinisignKey& key, const std::filesystem::path& file, bool legacy = false,
                          const std::string& trusted_comment = "timestamp:0\tfile:package");

// Whether the tool accepts the signature of `file`.
bool minisign_accepts(const MinisignKey& key, const std::filesystem::path& file, const std::string& signature_text);

std::string base64(const std::string& bytes);

}  // namespace zunta::testsupport
