/*
 * Stands in for an update service using real tools and real sockets. The openssl and minisign
 * programs run as child processes to make certificates, keys and signatures, and check_run turns a
 * failing exit code into an exception that carries the tool's output. The HTTPS server and the
 * CONNECT proxy each run coroutines on their own io_context and single thread, which the
 * constructor starts and the destructor stops and joins. What they have seen is also read by the
 * test's thread, so it sits behind a mutex. The usual order is authority, certificate, server,
 * then url() for the client.
 */
#include "support/update_server.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/asio/experimental/as_tuple.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/detail/base64.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Handed to posix_spawnp so that the tools run with the test's own environment.
extern char** environ;

namespace zunta::testsupport {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using asio::experimental::as_tuple;
using asio::use_awaitable;

// Needs at least one element in argv, the program's name, which is looked up on PATH. Standard
// output and standard error share one pipe, so the text holds both in the order they were written.
int run_program(const std::vector<std::string>& argv, std::string* output) {
  int out[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // With /dev/null as input, a tool that asks a question reads end of file instead of waiting for
  // a terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // The pointers borrow from argv's strings, which outlive the call; the cast only satisfies the
  // spawn function's signature.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its copy of the write end before reading, or read() would never see end
  // of file. This also ends the loop at once when the spawn failed.
  close(out[1]);
  std::string text;
  char chunk[4096];
  // Draining the pipe comes before waitpid because a child with more output than the pipe holds
  // would block on its write and never exit.
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  close(out[0]);
  if (output) *output = text;
  // A program that could not be started gives 127, as in a shell. One killed by a signal gives a
  // flat 128 further down, without the signal's number.
  if (spawned != 0) return 127;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

namespace {

void check_run(const std::vector<std::string>& argv) {
  std::string output;
  if (run_program(argv, &output) != 0) throw std::runtime_error(argv[0] + " failed: " + output);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TestAuthority::TestAuthority(fs::path dir, const std::string& name) : dir_(std::move(dir)) {
  fs::create_directories(dir_);
  cert_ = dir_ / (name + "-ca.pem");
  key_ = dir_ / (name + "-ca.key");
  // "-nodes" leaves the key unencrypted, so later signing needs no passphrase. The file names
  // carry the authority's name, so two authorities such as "trusted" and "rogue" can share a
  // directory.
  check_run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key_.string(), "-out", cert_.string(), "-days", "2", "-subj", "/CN=" + name + " test authority",
             "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

// Issuing twice with one stem in the same directory overwrites the earlier key and certificate
// files.
ServerCertificate TestAuthority::issue(const std::string& stem, const std::vector<std::string>& names) const {
  ServerCertificate out{dir_ / (stem + ".pem"), dir_ / (stem + ".key")};
  const fs::path request = dir_ / (stem + ".csr");
  const fs::path extensions = dir_ / (stem + ".ext");
  std::string san;
  for (const auto& n : names) san += (san.empty() ? "" : ",") + n;
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before openssl reads it.
  std::ofstream(extensions) << "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"
                            << "subjectAltName=" << san << "\n";
  check_run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             out.key.string(), "-out", request.string(), "-subj", "/CN=" + stem});
  // The extensions come from the file at signing time, since the request made above does not carry
  // them.
  check_run({"openssl", "x509", "-req", "-in", request.string(), "-CA", cert_.string(), "-CAkey", key_.string(),
             "-CAcreateserial", "-out", out.cert.string(), "-days", "2", "-extfile", extensions.string()});
  return out;
}

// --- HTTPS server ---------------------------------------------------------------------------------

struct HttpsServer::Impl {
  asio::io_context io;
  ssl::context tls{ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  Route route;
  mutable std::mutex mutex;
  std::vector<std::string> seen;
  std::thread thread;

  // Handles one request per connection: handshake, read, record, route, optional stall, answer,
  // close. as_tuple hands errors back as values, so a client that gives up just ends the
  // coroutine.
  asio::awaitable<void> serve(tcp::socket socket) {
    beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), tls);
    // One 30-second deadline covers both the handshake and the reading of the request.
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(30));
    std::tuple<error_code> shaken = co_await stream.async_handshake(ssl::stream_base::server, as_tuple(use_awaitable));
    if (std::get<0>(shaken)) co_return;  // the client refused our certificate
    beast::flat_buffer buffer;
    http::request<http::empty_body> request;
    std::tuple<error_code, std::size_t> read = co_await http::async_read(stream, buffer, request, as_tuple(use_awaitable));
    if (std::get<0>(read)) co_return;
    const std::string target(request.target());
    {
      // Recorded before routing, so requests() also lists targets that are answered late or with
      // an error status. The lock is released before the route runs.
      std::lock_guard lock(mutex);
      seen.push_back(target);
    }
    Answer answer = route(target);
    if (answer.stall.count() > 0) {
      // A timer instead of a sleep keeps the server's only thread free to serve other connections
      // during the stall.
      asio::steady_timer wait(co_await asio::this_coro::executor);
      wait.expires_after(answer.stall);
      std::tuple<error_code> waited = co_await wait.async_wait(as_tuple(use_awaitable));
      (void)waited;
    }
    http::response<http::string_body> response(static_cast<http::status>(answer.status), 11);
    // set() replaces a header of the same name, so of repeated names in the answer only the last
    // one is sent.
    for (const auto& [name, value] : answer.headers) response.set(name, value);
    response.body() = std::move(answer.body);
    response.keep_alive(false);
    // Derives Content-Length from the body, so it has to come after the body is in place.
    response.prepare_payload();
    // Starts a new deadline for the write and the TLS shutdown, so time spent stalling is not
    // counted against them.
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(60));
    std::tuple<error_code, std::size_t> written = co_await http::async_write(stream, response, as_tuple(use_awaitable));
    (void)written;
    std::tuple<error_code> closed = co_await stream.async_shutdown(as_tuple(use_awaitable));
    (void)closed;
  }

  asio::awaitable<void> accept_loop() {
    for (;;) {
      std::tuple<error_code, tcp::socket> accepted = co_await acceptor.async_accept(as_tuple(use_awaitable));
      if (std::get<0>(accepted)) co_return;
      // Each connection gets its own coroutine, so the loop goes straight back to accepting.
      asio::co_spawn(io, serve(std::move(std::get<1>(accepted))), asio::detached);
    }
  }
};

HttpsServer::HttpsServer(const ServerCertificate& certificate, Route route) : impl_(std::make_unique<Impl>()) {
  impl_->route = std::move(route);
  impl_->tls.use_certificate_chain_file(certificate.cert.string());
  impl_->tls.use_private_key_file(certificate.key.string(), ssl::context::pem);
  // Port 0 lets the kernel choose a free port, which port() reads back from the acceptor.
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  // Spawned before the thread starts, because run() returns at once when the io_context has no
  // work.
  asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

HttpsServer::~HttpsServer() {
  // The thread uses impl_, so it must be stopped and joined before the members go. Requests still
  // in progress are abandoned.
  impl_->io.stop();
  impl_->thread.join();
}

std::uint16_t HttpsServer::port() const { return impl_->acceptor.local_endpoint().port(); }

std::string HttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port()) + path;
}

std::vector<std::string> HttpsServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->seen;
}

// --- CONNECT proxy --------------------------------------------------------------------------------

struct ConnectProxy::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  mutable std::mutex mutex;
  std::vector<std::string> seen;
  std::thread thread;

  // Copies one direction until end of stream or an error, then closes only the sending side of the
  // other socket, so the opposite direction can still finish. The shared pointers keep both
  // sockets open until both copies are done.
  static asio::awaitable<void> pipe(std::shared_ptr<tcp::socket> from, std::shared_ptr<tcp::socket> to) {
    std::array<char, 16384> chunk;
    for (;;) {
      std::tuple<error_code, std::size_t> got = co_await from->async_read_some(asio::buffer(chunk), as_tuple(use_awaitable));
      if (std::get<0>(got)) break;
      std::tuple<error_code, std::size_t> put =
          co_await asio::async_write(*to, asio::buffer(chunk.data(), std::get<1>(got)), as_tuple(use_awaitable));
      if (std::get<0>(put)) break;
    }
    error_code ignored;
    to->shutdown(tcp::socket::shutdown_send, ignored);
  }

  asio::awaitable<void> serve(tcp::socket accepted) {
    auto client = std::make_shared<tcp::socket>(std::move(accepted));
    asio::streambuf head;
    std::tuple<error_code, std::size_t> read = co_await asio::async_read_until(*client, head, "\r\n\r\n", as_tuple(use_awaitable));
    if (std::get<0>(read)) co_return;
    std::istream lines(&head);
    std::string verb, authority;
    lines >> verb >> authority;
    {
      std::lock_guard lock(mutex);
      // Recorded before the verb is checked or the address resolved, so a failed attempt is listed
      // too.
      seen.push_back(authority);
    }
    const auto colon = authority.rfind(':');
    auto server = std::make_shared<tcp::socket>(io);
    tcp::resolver resolver(io);
    std::tuple<error_code, tcp::resolver::results_type> found = co_await resolver.async_resolve(
        authority.substr(0, colon), authority.substr(colon + 1), as_tuple(use_awaitable));
    // Nothing is sent back here; the client just sees its connection close, as it does when the
    // connect below fails.
    if (verb != "CONNECT" || std::get<0>(found)) co_return;
    std::tuple<error_code, tcp::endpoint> connected = co_await asio::async_connect(*server, std::get<1>(found), as_tuple(use_awaitable));
    if (std::get<0>(connected)) co_return;
    // Static, so the buffer outlives the asynchronous write.
    static const std::string kOk = "HTTP/1.1 200 Connection established\r\n\r\n";
    std::tuple<error_code, std::size_t> answered = co_await asio::async_write(*client, asio::buffer(kOk), as_tuple(use_awaitable));
    if (std::get<0>(answered)) co_return;
    asio::co_spawn(io, pipe(client, server), asio::detached);
    asio::co_spawn(io, pipe(server, client), asio::detached);
  }

  asio::awaitable<void> accept_loop() {
    for (;;) {
      std::tuple<error_code, tcp::socket> accepted = co_await acceptor.async_accept(as_tuple(use_awaitable));
      if (std::get<0>(accepted)) co_return;
      asio::co_spawn(io, serve(std::move(std::get<1>(accepted))), asio::detached);
    }
  }
};

ConnectProxy::ConnectProxy() : impl_(std::make_unique<Impl>()) {
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

ConnectProxy::~ConnectProxy() {
  impl_->io.stop();
  impl_->thread.join();
}

std::uint16_t ConnectProxy::port() const { return impl_->acceptor.local_endpoint().port(); }

std::vector<std::string> ConnectProxy::tunnels() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->seen;
}

// --- minisign -------------------------------------------------------------------------------------

std::string base64(const std::string& bytes) {
  std::string out(beast::detail::base64::encoded_size(bytes.size()), '\0');
  // The string is sized for the longest possible result first, then cut to the length that encode
  // reports. Three bytes give four characters, and four bytes give eight with padding.
  out.resize(beast::detail::base64::encode(out.data(), bytes.data(), bytes.size()));
  return out;
}

std::string MinisignKey::public_text() const { return read_file(public_file); }
std::string MinisignKey::public_base64() const { return base64(public_text()); }

MinisignKey make_minisign_key(const fs::path& dir, const std::string& stem) {
  fs::create_directories(dir);
  MinisignKey key{dir / (stem + ".pub"), dir / (stem + ".key")};
  // "-W" makes a key without a password, so signing never prompts, and "-f" overwrites a pair left
  // under the same stem.
  check_run({"minisign", "-G", "-f", "-W", "-p", key.public_file.string(), "-s", key.secret_file.string()});
  return key;
}

// Signs what is on disk at this moment and leaves the signature beside the file as ".minisig",
// replacing an earlier one.
std::string minisign_sign(const MinisignKey& key, const fs::path& file, bool legacy, const std::string& trusted_comment) {
  const fs::path signature = file.string() + ".minisig";
  std::vector<std::string> argv = {"minisign", "-S", "-s", key.secret_file.string(), "-m", file.string(),
                                   "-x", signature.string(), "-t", trusted_comment};
  if (legacy) argv.push_back("-l");
  check_run(argv);
  return read_file(signature);
}

bool minisign_accepts(const MinisignKey& key, const fs::path& file, const std::string& signature_text) {
  // A separate name keeps the signature written by minisign_sign intact. The tool checks the file
  // on disk, so a caller that alters the data in memory must write it out first.
  const fs::path signature = file.string() + ".check.minisig";
  std::ofstream(signature, std::ios::binary) << signature_text;
  // Any non-zero exit code counts as a refusal, including the 127 for a tool that could not be
  // started.
  return run_program({"minisign", "-V", "-q", "-p", key.public_file.string(), "-m", file.string(), "-x",
                      signature.string()}) == 0;
}

}  // namespace zunta::testsupport
