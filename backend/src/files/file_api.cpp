/*
 * Serves project files, brand logos and library images over HTTP: the rights and rows are kept by
 * files.* functions in the database, the bytes under files_dir. For project files and logos a
 * logged-in client gets a signed address, sends or fetches the bytes there without logging in, and
 * finalizes an upload so that its size and digest are recorded. plan judges the head of a request
 * and says where its body goes; handle then routes the request. Library images use no signed
 * addresses and travel directly under the login. Digests and image writes run on the blocking
 * pool, before the connection for their transaction is taken.
 */
#include "files/file_api.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>

#include "auth/identity.hpp"
#include "blocking.hpp"
#include "core/crypto.hpp"
#include "core/ids.hpp"
#include "core/image_header.hpp"
#include "core/json_input.hpp"
#include "core/limits.hpp"
#include "core/signed_address.hpp"
#include "errors.hpp"
#include "files/objects.hpp"

namespace zunta::backend::files {

using nlohmann::json;
using http::Request;
using http::Response;
namespace net = boost::asio;

namespace {

// The prefix decides which signing action plan and get_object verify an address against, and
// whether the bytes are looked for among the project files or the logos.
constexpr std::string_view kUploadPrefix = "/object/upload/";
constexpr std::string_view kDownloadPrefix = "/object/download/";
constexpr std::string_view kBrandUploadPrefix = "/object/brand-upload/";
constexpr std::string_view kBrandDownloadPrefix = "/object/brand-download/";

bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

constexpr std::string_view kImageUpload = "/library-image-upload";
constexpr std::string_view kImageDownload = "/library-image-download";
constexpr std::string_view kImageCopy = "/library-image-copy";

// too_large asks this too, so that even an oversized image body is refused in the form the image
// calls use.
bool is_image_call(std::string_view path) { return path == kImageUpload || path == kImageDownload || path == kImageCopy; }

// The image calls answer {error, reason}: the text is for the user, the reason for the program.
Response image_failure(int status, const std::string& message, const char* reason) {
  return Response::json(status, {{"error", message}, {"reason", reason}});
}

// A refusal raised by our procedures has SQLSTATE P0001 and a prefix in its text: "NOT_FOUND: x"
// becomes 404 with the reason not_found and the text "x". A P0001 with another prefix falls
// through to status_for, which gives 400, and keeps its whole message.
Response image_failure_from_db(const db::Error& e) {
  const std::string message = e.what();
  const auto after = [&](std::string_view prefix) {
    // Cuts by length alone, so the caller must have matched the prefix first. The min keeps substr
    // from throwing on a shorter message.
    std::string rest = message.substr(std::min(message.size(), prefix.size()));
    while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());
    return rest;
  };
  if (e.sqlstate() == "P0001") {
    if (message.rfind("AUTH:", 0) == 0) return image_failure(401, after("AUTH:"), "unauthenticated");
    if (message.rfind("FORBIDDEN:", 0) == 0) return image_failure(403, after("FORBIDDEN:"), "forbidden");
    if (message.rfind("NOT_FOUND:", 0) == 0) return image_failure(404, after("NOT_FOUND:"), "not_found");
    // The whole marker has to match, dash included: it singles out the refusal for missing terms,
    // while other UNSUPPORTED_SCHEMA messages end as a plain 400.
    constexpr std::string_view terms = "UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ";
    if (message.rfind(terms, 0) == 0) return image_failure(403, after(terms), "terms_required");
  }
  const int status = status_for(e, false);
  // For a server fault the database's own text is not passed on; the client gets a general
  // sentence instead.
  if (status >= 500) return image_failure(status, "Il servizio dei file non riesce a raggiungere il database.", "unavailable");
  return image_failure(status, message, "bad_request");
}

// Capital hex digits are refused, so a scope has a single spelling.
bool is_lower_uuid(std::string_view s) {
  return is_uuid(s) && std::none_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'F'; });
}

// "acct:" or "org:" and a lower-case UUID, as the library names its scopes.
bool is_library_scope(std::string_view s) {
  // substr on a text shorter than the prefix gives what there is, so a short scope fails the
  // comparison instead of throwing.
  for (std::string_view prefix : {std::string_view("acct:"), std::string_view("org:")}) {
    if (s.substr(0, prefix.size()) == prefix) return is_lower_uuid(s.substr(prefix.size()));
  }
  return false;
}

// Bytes written for a request that may still fail: removed unless the request kept them.
struct RemoveUnlessKept {
  // Not fixed at construction: image_upload points it at the final name once the bytes have moved
  // there.
  std::filesystem::path path;
  bool kept = false;
  ~RemoveUnlessKept() {
    std::error_code ignored;
    if (!kept) std::filesystem::remove(path, ignored);
  }
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

Response failure(int status, const std::string& message) { return Response::json(status, {{"error", message}}); }

// Refusals raised by our procedures go by their prefix, other errors by their SQLSTATE: "CONFLICT:
// ..." and a unique violation (23505) both end as 409, by different tables. status_for is told
// that the caller is not anonymous, so a permission error answers 403.
Response from_db_error(const db::Error& e) {
  const int status = e.sqlstate() == "P0001" ? status_for_refusal(e.what()) : status_for(e, false);
  if (status >= 500) return failure(status, "Il servizio dei file non riesce a raggiungere il database.");
  return failure(status, e.what());
}

// Answers the parsed object or a finished 400 that the caller returns as it is. The callers'
// references and pointers lead into the variant, so it has to stay alive while they are in use.
std::variant<json, Response> body_object(const Request& request, std::size_t max_depth) {
  auto parsed = json_input::parse(request.body, max_depth);
  if (parsed.fault == json_input::Fault::too_deep) {
    return failure(400, "Il corpo della richiesta annida più di " + std::to_string(max_depth) + " livelli di JSON.");
  }
  if (!parsed.value.is_object()) return failure(400, "Il corpo della richiesta deve essere un oggetto JSON.");
  return std::move(parsed.value);
}

// Type and subtype have 1 to 127 characters each and no parameters may follow: "image/png" passes,
// "text/plain; charset=utf-8" does not.
bool valid_mime(const std::string& s) {
  static const std::regex pattern(R"(^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]{0,126}/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]{0,126}$)");
  return std::regex_match(s, pattern);
}

bool valid_kind(const std::string& s) {
  return s == "drawing_source" || s == "drawing_raster" || s == "drawing_geometry" || s == "project_logo";
}

// Absent, null, negative and fractional values all answer nullopt, and so does 3.0, which JSON
// parsing keeps as a float. An unsigned number above the signed 64-bit range turns negative in get
// and is refused as well.
std::optional<std::int64_t> non_negative(const json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0) return std::nullopt;
  return it->get<std::int64_t>();
}

// The pointer leads into body and is valid only while that JSON lives. Null stands alike for a
// missing field, a value that is no text and a text that is no UUID.
const std::string* uuid_field(const json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end() || !it->is_string() || !is_uuid(it->get_ref<const std::string&>())) return nullptr;
  return &it->get_ref<const std::string&>();
}

std::string lower_hex(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool is_sha256_hex(const std::string& s) {
  // isxdigit takes capitals too, so finalize passes the digest through lower_hex before it
  // compares the two as text.
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Logos are PNG or JPEG images, and must be so by their bytes: a browser shown the file trusts
// the declared type only together with nosniff.
bool brand_mime(const std::string& s) { return s == "image/png" || s == "image/jpeg"; }

// Compares the start of the file with the 8-byte PNG signature or the 3 bytes a JPEG begins with.
// A type other than image/png is judged as JPEG, and a file shorter than its signature fails.
bool bytes_are(const std::string& mime, const std::string& head) {
  static const std::string png("\x89PNG\r\n\x1a\n", 8);
  static const std::string jpeg("\xff\xd8\xff", 3);
  const std::string& magic = mime == "image/png" ? png : jpeg;
  return head.size() >= magic.size() && head.compare(0, magic.size(), magic) == 0;
}

// What finalize checks a stored logo against: its digest and its first bytes.
struct StoredLogo {
  crypto::FileDigest digest;
  std::string head;
};

// No value means that the bytes could not be read, which brand_finalize answers with a 409.
std::optional<StoredLogo> read_stored_logo(const std::filesystem::path& path) {
  auto digest = crypto::sha256_file(path);
  if (!digest) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  // 8 bytes are enough for the longer of the two signatures in bytes_are; a shorter file leaves a
  // shorter head.
  std::string head(8, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return StoredLogo{std::move(*digest), std::move(head)};
}

}  // namespace

// The privileged admin pools go to the converter alone; the handlers here work through the request
// pools, under the identity of the caller or the anonymous one.
FileApi::FileApi(const Settings& settings, db::Pools& requests, db::Pools& admin, net::any_io_executor blocking,
                 std::string public_url)
    : settings_(settings),
      upload_window_(settings.library_image_uploads_per_window, settings.library_image_upload_window_seconds),
      requests_(requests),
      blocking_(std::move(blocking)),
      public_url_(std::move(public_url)),
      converter_(settings, admin) {}

// The converter is told to use pool 0, so first_loop must be the loop that pool belongs to.
// Detached: the caller does not wait for the conversions, which run one after another.
void FileApi::resume_conversions(const net::any_io_executor& first_loop) {
  net::co_spawn(first_loop, converter_.convert_waiting(0), net::detached);
}

std::filesystem::path FileApi::object_path(const std::string& file_id) const {
  // The id was checked to be a UUID: it cannot leave the folder.
  return object_file_path(settings_.files_dir, file_id);
}

// The first two characters name a subfolder, which spreads the files: an id starting "ab12" lies
// in brand/ab/. The id becomes part of a path, so it must have been checked, or signed by this
// service, before it gets here.
std::filesystem::path FileApi::brand_object_path(const std::string& asset_id) const {
  return settings_.files_dir / "brand" / asset_id.substr(0, 2) / asset_id;
}

std::filesystem::path FileApi::image_path(const std::string& asset_id) const {
  // A lower-case UUID, checked by the caller or made by the database.
  return settings_.files_dir / "library-images" / asset_id.substr(0, 2) / asset_id;
}

Response FileApi::too_large(const Request& head, std::uint64_t limit) const {
  if (is_image_call(head.path)) {
    return image_failure(413, "L’immagine supera il limite di " + std::to_string(limit) + " byte.", "too_large");
  }
  return failure(413, "TOO_LARGE: il corpo supera il limite di " + std::to_string(limit) + " byte.");
}

// Answers a refusal, or where the body goes and how many bytes it may have. For a signed upload
// the limit is the one in the address, and the body goes to a file under a random name, because
// whether the address is still unused is settled later, in put_object.
std::variant<http::BodyPlan, Response> FileApi::plan(const Request& head) {
  const bool brand = starts_with(head.path, kBrandUploadPrefix);
  if (head.method == "PUT" && (brand || starts_with(head.path, kUploadPrefix))) {
    const std::string file_id = head.path.substr((brand ? kBrandUploadPrefix : kUploadPrefix).size());
    auto verified = signed_address::verify(brand ? signed_address::Action::brand_upload : signed_address::Action::upload,
                                           file_id, head.params, settings_.file_signing_secret, auth::unix_now());
    if (std::holds_alternative<signed_address::Failure>(verified)) {
      return failure(403, "Questo indirizzo di caricamento non è valido o è scaduto.");
    }
    const auto& grant = std::get<signed_address::Grant>(verified);
    // Under files_dir like the final folders, since put_object moves the file by a rename, which
    // works within one file system only.
    const auto incoming = settings_.files_dir / "incoming";
    std::filesystem::create_directories(incoming);
    return http::BodyPlan{http::BodyPlan::Kind::file, static_cast<std::uint64_t>(grant.max_bytes),
                          incoming / (crypto::random_token(12) + ".part")};
  }
  // Kept in memory, because image_upload judges the header from the bytes and writes the file
  // itself.
  if (head.method == "POST" && head.path == kImageUpload) {
    return http::BodyPlan{http::BodyPlan::Kind::memory, limits::kLibraryImageBytes, {}};
  }
  return http::BodyPlan{http::BodyPlan::Kind::memory, limits::kFileServiceBodyBytes, {}};
}

// Signed addresses come first and need no login: plan or get_object checks their signature. The
// image calls leave before the common login check, since they do their own and answer in their own
// form. Awaiting each handler inside the try is what lets its db::Error arrive at the catch below;
// returning the awaitable would let it escape.
net::awaitable<Response> FileApi::handle(Request& request) {
  try {
    if (request.method == "PUT" && starts_with(request.path, kUploadPrefix)) co_return co_await put_object(request, false);
    if (request.method == "PUT" && starts_with(request.path, kBrandUploadPrefix)) co_return co_await put_object(request, true);
    if (request.method == "GET" || request.method == "HEAD") {
      if (starts_with(request.path, kDownloadPrefix)) co_return co_await get_object(request, false);
      if (starts_with(request.path, kBrandDownloadPrefix)) co_return co_await get_object(request, true);
    }
    if (request.method != "POST") co_return failure(405, "Metodo non ammesso.");
    if (is_image_call(request.path)) co_return co_await library_image(request);
    const bool brand = request.path == "/brand-upload" || request.path == "/brand-finalize" || request.path == "/brand-download";
    if (!brand && request.path != "/upload" && request.path != "/finalize" && request.path != "/download") {
      co_return failure(404, "Servizio non trovato.");
    }
    auto who = auth::request_identity(request, settings_, auth::unix_now());
    // The test for a failure has to come first, because std::get would throw on one. A valid token
    // with another role is refused with the same 401.
    if (std::holds_alternative<jwt::Failure>(who) || std::get<db::Identity>(who).role != "authenticated") {
      co_return failure(401, brand ? "Accedi per gestire i loghi." : "Accedi per gestire i file del progetto.");
    }
    const db::Identity& identity = std::get<db::Identity>(who);
    if (request.path == "/upload") co_return co_await upload(request, identity);
    if (request.path == "/finalize") co_return co_await finalize(request, identity);
    if (request.path == "/download") co_return co_await download(request, identity);
    if (request.path == "/brand-upload") co_return co_await brand_upload(request, identity);
    if (request.path == "/brand-finalize") co_return co_await brand_finalize(request, identity);
    // Only /brand-download is left here: the list above has turned away the other paths.
    co_return co_await brand_download(request, identity);
  } catch (const db::Error& e) {
    co_return from_db_error(e);
  }
}

// Registers an upload and answers the address for its bytes; no bytes arrive in this call. The
// database makes the file's id, so the address can be signed only after the row exists.
net::awaitable<Response> FileApi::upload(const Request& request, const db::Identity& identity) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const json& body = std::get<json>(parsed);
  const std::string* project_id = uuid_field(body, "projectId");
  if (!project_id) co_return failure(400, "projectId deve essere l'identificativo di un progetto cloud.");
  const auto kind = body.find("fileKind");
  if (kind == body.end() || !kind->is_string() || !valid_kind(kind->get<std::string>())) {
    co_return failure(400, "fileKind non è un tipo di file previsto.");
  }
  const auto mime = body.find("mimeType");
  if (mime == body.end() || !mime->is_string() || !valid_mime(mime->get<std::string>())) {
    co_return failure(400, "mimeType non è un tipo MIME valido.");
  }
  // Stays at its default when the name is absent or null, so both are passed to the database
  // alike.
  db::Param original_name;
  if (const auto it = body.find("originalName"); it != body.end() && !it->is_null()) {
    if (!it->is_string() || it->get_ref<const std::string&>().size() > 255) {
      co_return failure(400, "originalName deve essere un testo di al massimo 255 caratteri.");
    }
    original_name = it->get<std::string>();
  }
  const auto size = non_negative(body, "sizeBytes");
  if (!size) co_return failure(400, "sizeBytes deve essere un intero non negativo.");
  if (*size > settings_.max_upload_bytes) {
    co_return failure(413, "TOO_LARGE: il file supera il limite di " + std::to_string(settings_.max_upload_bytes) + " byte.");
  }

  signed_address::Grant grant;
  grant.action = signed_address::Action::upload;
  grant.expires = auth::unix_now() + settings_.upload_address_seconds;
  // The announced size is signed into the address and becomes the body limit in plan: a file
  // announced with 5000 bytes cannot send 5001.
  grant.max_bytes = *size;
  grant.nonce = crypto::random_token(18);

  auto lease = co_await requests_.at(request.loop).acquire();
  db::RequestTx tx(*lease, identity, false);
  // The database gets only the digest of the nonce, while the nonce itself travels in the address;
  // put_object hashes it again to match the two.
  const auto row = co_await tx.exec(
      "select file_id, object_key from files.begin_upload($1, $2, $3, $4, $5, $6, to_timestamp($7::bigint))", db::params(*project_id, kind->get<std::string>(), mime->get<std::string>(), original_name, std::to_string(*size),
       crypto::sha256_hex(grant.nonce), std::to_string(grant.expires)));
  // Committed before the address is answered, so the client does not get an address for a row that
  // was rolled back.
  co_await tx.commit();
  grant.file_id = std::string(row.get(0, 0));
  const std::string url = public_url_ + signed_address::path(grant.action, grant.file_id) + "?" +
                          signed_address::query(grant, settings_.file_signing_secret);
  co_return Response::json(200, {{"fileId", grant.file_id}, {"objectKey", std::string(row.get(0, 1))}, {"uploadUrl", url}});
}

// Spends the one use of a signed address and moves the received file to its final name. plan has
// already checked the signature and had the body written to body_file.
net::awaitable<Response> FileApi::put_object(const Request& request, bool brand) {
  const std::string file_id = request.path.substr((brand ? kBrandUploadPrefix : kUploadPrefix).size());
  // plan() accepted the signature; read the nonce again to spend it.
  const std::string* nonce = http::find_param(request.params, "nonce");
  if (!nonce || request.body_file.empty()) co_return failure(400, "Caricamento non valido.");
  const auto target = brand ? brand_object_path(file_id) : object_path(file_id);
  std::filesystem::create_directories(target.parent_path());

  auto lease = co_await requests_.at(request.loop).acquire();
  // Whoever holds the address is not logged in, so the call runs as anonymous; the nonce takes the
  // place of the right.
  db::RequestTx tx(*lease, auth::anonymous_identity(), false);
  const std::string accept = brand ? "select files.accept_brand_upload($1, $2)" : "select files.accept_upload($1, $2)";
  const auto accepted = co_await tx.exec(accept, db::params(file_id, crypto::sha256_hex(*nonce)));
  if (!accepted.boolean(0, 0)) {
    co_return failure(403, "Questo indirizzo di caricamento è già stato usato, è scaduto o non vale più.");
  }
  // Between the acceptance and the commit on purpose. If the rename throws, the commit is not
  // reached and the address stays unspent; with the commit first, a failed rename would leave a
  // file that counts as uploaded but has no bytes.
  std::filesystem::rename(request.body_file, target);
  co_await tx.commit();
  co_return Response::empty(200);
}

// Compares what the client claims with the bytes that were stored. The size is required and must
// match; a contentHash that is absent or null skips that comparison, and the digest measured here
// is recorded either way.
net::awaitable<Response> FileApi::finalize(const Request& request, const db::Identity& identity) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const json& body = std::get<json>(parsed);
  const std::string* file_id = uuid_field(body, "fileId");
  if (!file_id) co_return failure(400, "fileId deve essere l'identificativo di un file.");
  const auto size = non_negative(body, "sizeBytes");
  if (!size) co_return failure(400, "sizeBytes deve essere un intero non negativo.");
  std::optional<std::string> claimed_hash;
  if (const auto it = body.find("contentHash"); it != body.end() && !it->is_null()) {
    if (!it->is_string() || !is_sha256_hex(it->get<std::string>())) {
      co_return failure(400, "contentHash deve essere un SHA-256 esadecimale o null.");
    }
    claimed_hash = lower_hex(it->get<std::string>());
  }

  // The right first, cheaply: a read-only check without a lock, its connection back in the pool
  // before a byte is read, so nobody who may not finalize the file makes the service read it.
  std::string kind;
  {
    auto lease = co_await requests_.at(request.loop).acquire();
    const auto right = co_await db::RequestTx::read_once(*lease, identity, "select files.check_finalize($1)", db::params(*file_id));
    // check_finalize answers the kind of the file, which decides at the end whether the converter
    // is started.
    kind = std::string(right.get(0, 0));
  }
  // Then the digest, with no connection held: up to the upload limit of bytes is read. The bytes
  // cannot change once the file counts as uploaded, which begin_finalize checks under its lock.
  auto digesting = [path = object_path(*file_id)] { return crypto::sha256_file(path); };
  const auto stored = co_await on_blocking_pool(blocking_, std::move(digesting));
  {
    auto lease = co_await requests_.at(request.loop).acquire();
    db::RequestTx tx(*lease, identity, false);
    co_await tx.exec("select object_key from files.begin_finalize($1)", db::params(*file_id));  // locks the row, checks the right again
    // Tested after begin_finalize, so that a refusal from the database goes before the word about
    // missing bytes.
    if (!stored) co_return failure(409, "CONFLICT: i byte del file non sono stati caricati.");
    if (stored->size != static_cast<std::uint64_t>(*size)) {
      co_return failure(400, "La dimensione indicata (" + std::to_string(*size) + " byte) non corrisponde ai byte caricati (" +
                              std::to_string(stored->size) + " byte).");
    }
    if (claimed_hash && *claimed_hash != stored->sha256) {
      co_return failure(400, "L'impronta SHA-256 indicata non corrisponde ai byte caricati.");
    }
    // Records the measured size and digest rather than the client's figures.
    co_await tx.exec("select files.complete_finalize($1, $2, $3)", db::params(*file_id, std::to_string(stored->size), stored->sha256));
    co_await tx.commit();
  }
  // A drawing source goes to the converter once it counts as finalized; the answer does not wait.
  if (kind == "drawing_source") {
    const auto loop = co_await net::this_coro::executor;
    // Runs on the request's own loop, because it uses the pool with that loop's number. The id is
    // copied for the call, since the detached coroutine goes on after this one and its parsed body
    // are gone.
    net::co_spawn(loop, converter_.convert(request.loop, *file_id), net::detached);
  }
  co_return Response::json(200, {{"fileId", *file_id}, {"sizeBytes", stored->size}, {"contentHash", stored->sha256}});
}

// Answers a signed address, not the bytes. Whether the user may read the file is up to
// files.download_target, whose refusal reaches handle as a db::Error.
net::awaitable<Response> FileApi::download(const Request& request, const db::Identity& identity) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const std::string* file_id = uuid_field(std::get<json>(parsed), "fileId");
  if (!file_id) co_return failure(400, "fileId deve essere l'identificativo di un file.");
  auto lease = co_await requests_.at(request.loop).acquire();
  const auto row = co_await db::RequestTx::read_once(*lease, identity, "select mime_type from files.download_target($1)", db::params(*file_id));
  signed_address::Grant grant;
  grant.action = signed_address::Action::download;
  grant.file_id = *file_id;
  grant.expires = auth::unix_now() + settings_.download_address_seconds;
  // Unlike an upload's nonce this one is not stored, and get_object does not spend it: the address
  // can be used again until it expires.
  grant.nonce = crypto::random_token(12);
  const std::string url = public_url_ + signed_address::path(grant.action, grant.file_id) + "?" +
                          signed_address::query(grant, settings_.file_signing_secret);
  co_return Response::json(200, {{"downloadUrl", url}, {"mimeType", std::string(row.get(0, 0))}});
}

// The logo's counterpart of upload. Of scopeKey only the type and the length are checked here; the
// text itself goes on to files.begin_brand_upload.
net::awaitable<Response> FileApi::brand_upload(const Request& request, const db::Identity& identity) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const json& body = std::get<json>(parsed);
  const auto scope = body.find("scopeKey");
  if (scope == body.end() || !scope->is_string() || scope->get_ref<const std::string&>().size() > 100) {
    co_return failure(400, "scopeKey deve essere \"org:\" o \"client:\" seguito da un identificativo.");
  }
  const auto mime = body.find("mimeType");
  if (mime == body.end() || !mime->is_string()) co_return failure(400, "mimeType deve essere un tipo MIME.");
  // A missing type is a malformed request (400), while a type that is no logo format answers 415,
  // even when it is a valid MIME type.
  if (!brand_mime(mime->get<std::string>())) co_return failure(415, "Il logo deve essere un'immagine PNG o JPEG.");

  signed_address::Grant grant;
  grant.action = signed_address::Action::brand_upload;
  grant.expires = auth::unix_now() + settings_.upload_address_seconds;
  // No size is asked for a logo, so its address allows as much as the general upload limit.
  grant.max_bytes = settings_.max_upload_bytes;
  grant.nonce = crypto::random_token(18);

  auto lease = co_await requests_.at(request.loop).acquire();
  db::RequestTx tx(*lease, identity, false);
  const auto row = co_await tx.exec(
      "select asset_id from files.begin_brand_upload($1, $2, $3, to_timestamp($4::bigint))",
      db::params(scope->get<std::string>(), mime->get<std::string>(), crypto::sha256_hex(grant.nonce), std::to_string(grant.expires)));
  co_await tx.commit();
  grant.file_id = std::string(row.get(0, 0));
  const std::string url = public_url_ + signed_address::path(grant.action, grant.file_id) + "?" +
                          signed_address::query(grant, settings_.file_signing_secret);
  co_return Response::json(200, {{"assetId", grant.file_id}, {"uploadUrl", url}});
}

// The client claims neither size nor digest here. The first bytes are judged against the type
// stored at the upload; a logo that does not match loses both its row and its file, so a new try
// starts with a new upload.
net::awaitable<Response> FileApi::brand_finalize(const Request& request, const db::Identity& identity) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const std::string* asset_id = uuid_field(std::get<json>(parsed), "assetId");
  if (!asset_id) co_return failure(400, "assetId deve essere l'identificativo di un logo.");

  // Digest and first bytes before a connection is taken; the bytes cannot change once uploaded.
  const auto path = brand_object_path(*asset_id);
  auto reading = [path] { return read_stored_logo(path); };
  const auto stored = co_await on_blocking_pool(blocking_, std::move(reading));
  auto lease = co_await requests_.at(request.loop).acquire();
  db::RequestTx tx(*lease, identity, false);
  const auto row = co_await tx.exec("select mime_type from files.begin_brand_finalize($1)", db::params(*asset_id));
  if (!stored) co_return failure(409, "CONFLICT: i byte del logo non sono stati caricati.");
  const std::string mime(row.get(0, 0));
  if (!bytes_are(mime, stored->head)) {
    // The row goes first and the file only after the commit: if the commit fails, the row that
    // remains still has its bytes.
    co_await tx.exec("select files.drop_brand_asset($1)", db::params(*asset_id));
    co_await tx.commit();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    co_return failure(415, "Il file caricato non è un'immagine " + std::string(mime == "image/png" ? "PNG" : "JPEG") +
                               ": il logo è stato scartato.");
  }
  co_await tx.exec("select files.complete_brand_finalize($1, $2, $3)",
                   db::params(*asset_id, std::to_string(stored->digest.size), stored->digest.sha256));
  co_await tx.commit();
  co_return Response::json(200, {{"assetId", *asset_id}, {"sizeBytes", stored->digest.size}, {"mimeType", mime}});
}

net::awaitable<Response> FileApi::brand_download(const Request& request, const db::Identity& identity) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const std::string* asset_id = uuid_field(std::get<json>(parsed), "assetId");
  if (!asset_id) co_return failure(400, "assetId deve essere l'identificativo di un logo.");
  auto lease = co_await requests_.at(request.loop).acquire();
  const auto row = co_await db::RequestTx::read_once(*lease, identity, "select mime_type from files.brand_download_target($1)",
                                                     db::params(*asset_id));
  signed_address::Grant grant;
  // Signed for the logo action, the one get_object asks for under the brand prefix.
  grant.action = signed_address::Action::brand_download;
  grant.file_id = *asset_id;
  grant.expires = auth::unix_now() + settings_.download_address_seconds;
  grant.nonce = crypto::random_token(12);
  const std::string url = public_url_ + signed_address::path(grant.action, grant.file_id) + "?" +
                          signed_address::query(grant, settings_.file_signing_secret);
  co_return Response::json(200, {{"downloadUrl", url}, {"mimeType", std::string(row.get(0, 0))}});
}

// Serves GET and HEAD on a signed address. After the signature it asks the database again, so a
// file that is gone from there is refused even while its address has not expired.
net::awaitable<Response> FileApi::get_object(const Request& request, bool brand) {
  const std::string file_id = request.path.substr((brand ? kBrandDownloadPrefix : kDownloadPrefix).size());
  auto verified = signed_address::verify(brand ? signed_address::Action::brand_download : signed_address::Action::download,
                                         file_id, request.params, settings_.file_signing_secret, auth::unix_now());
  if (std::holds_alternative<signed_address::Failure>(verified)) {
    co_return failure(403, "Questo indirizzo di scaricamento non è valido o è scaduto.");
  }
  auto lease = co_await requests_.at(request.loop).acquire();
  std::string lookup = brand ? "select mime_type from files.signed_brand_download($1)" : "select mime_type from files.signed_download($1)";
  const auto row = co_await db::RequestTx::read_once(*lease, auth::anonymous_identity(), std::move(lookup), db::params(file_id));
  const auto path = brand ? brand_object_path(file_id) : object_path(file_id);
  // Both the row and the bytes must be there; whichever is missing, the answer is the same 404.
  if (row.rows() == 0 || !std::filesystem::exists(path)) co_return failure(404, "File non trovato.");
  Response r;
  r.status = 200;
  r.file = path;
  r.set("Content-Type", std::string(row.get(0, 0)));
  // "private" keeps shared caches from storing the answer. max-age is the full lifetime of an
  // address, counted from this answer: a lifetime of 300 s gives max-age=300.
  r.set("Cache-Control", "private, max-age=" + std::to_string(settings_.download_address_seconds));
  r.set("X-Content-Type-Options", "nosniff");
  co_return r;
}

// Login check and error handling of its own: database errors are caught here, before handle would
// give them the form of the other calls, which has no reason field.
net::awaitable<Response> FileApi::library_image(const Request& request) {
  auto who = auth::request_identity(request, settings_, auth::unix_now());
  if (std::holds_alternative<jwt::Failure>(who) || std::get<db::Identity>(who).role != "authenticated") {
    co_return image_failure(401, "Accedi per usare le immagini dei prodotti.", "unauthenticated");
  }
  const db::Identity& identity = std::get<db::Identity>(who);
  try {
    if (request.path == kImageUpload) co_return co_await image_upload(request, identity);
    if (request.path == kImageDownload) co_return co_await image_download(request, identity);
    co_return co_await image_copy(request, identity);
  } catch (const db::Error& e) {
    co_return image_failure_from_db(e);
  }
}

// Checks the scope, takes a slot in the upload window, judges the header, writes the bytes, then
// makes the row, moves the file and commits. Early returns and exceptions on the way are undone by
// two guards: one gives the slot back, the other removes the bytes.
net::awaitable<Response> FileApi::image_upload(const Request& request, const db::Identity& identity) {
  const std::string* scope = http::find_param(request.params, "scope");
  if (!scope || !is_library_scope(*scope)) {
    co_return image_failure(400, "scope deve essere una libreria: acct: o org: seguito da un identificativo.", "bad_request");
  }
  // Only an upload that is stored counts against the account's limit.
  const std::string account = identity.user_id.value_or("");
  const std::int64_t now = auth::unix_now();
  // The slot is taken before the work and not after it, so uploads running side by side cannot
  // pass the limit together. With one slot left, the second of two is refused even though the
  // first may still fail.
  if (!upload_window_.take(account, now)) {
    co_return image_failure(429, "Limite orario di caricamento delle immagini raggiunto: riprova più tardi.", "rate_limited");
  }
  // Gives back the slot with the same time it was taken at. It refers to account, which is
  // declared earlier and so is destroyed after it.
  struct SlotGuard {
    UploadWindow& window;
    const std::string& account;
    std::int64_t at;
    bool kept = false;
    ~SlotGuard() {
      if (!kept) window.give_back(account, at);
    }
  } slot{upload_window_, account, now};
  // The kind comes from the bytes, never from what the client says: nothing but a PNG or a JPEG is
  // ever stored, so nothing else is ever served.
  const auto judged = image_header::read(request.body);
  if (const auto* failed = std::get_if<image_header::Failure>(&judged)) {
    if (*failed == image_header::Failure::unsupported) {
      co_return image_failure(415, "Formato non supportato: usa un’immagine PNG o JPEG.", "unsupported_type");
    }
    co_return image_failure(400, "L’intestazione dell’immagine è incompleta o danneggiata.", "invalid_image");
  }
  const auto image = std::get<image_header::Image>(judged);

  // The bytes go to disk with no connection held; the row and the final name follow in one
  // transaction, and a refusal removes the bytes again.
  const auto incoming = settings_.files_dir / "incoming";
  const auto part = incoming / (crypto::random_token(12) + ".part");
  // Capturing by reference works because the coroutine waits below until the writing is done,
  // which keeps these variables alive.
  auto writing = [&incoming, &part, &body = request.body] {
    std::filesystem::create_directories(incoming);
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    // Closing writes out what is still buffered, so a full disk shows in the state tested on the
    // next line.
    out.close();
    return static_cast<bool>(out);
  };
  if (!co_await on_blocking_pool(blocking_, std::move(writing))) {
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    co_return image_failure(500, "Il servizio dei file non riesce a salvare l’immagine.", "unavailable");
  }
  // Starts once the file is written; from here a refusal by the database, which arrives as an
  // exception, removes it. A failed write was cleaned up just above.
  RemoveUnlessKept cleanup{part};

  auto lease = co_await requests_.at(request.loop).acquire();
  db::RequestTx tx(*lease, identity, false);
  const auto row = co_await tx.exec("select files.library_image_upload($1, $2, $3::integer, $4::integer, $5::integer)",
                                    db::params(*scope, std::string(image_header::mime_type(image.kind)), std::to_string(image.width),
                                               std::to_string(image.height), std::to_string(request.body.size())));
  const std::string asset_id(row.get(0, 0));
  const auto target = image_path(asset_id);
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::rename(part, target);
  // The bytes now lie under the final name, so that is what must go if the commit throws.
  cleanup.path = target;
  co_await tx.commit();
  // Both guards are released only after the commit, when the row, the file and the used slot
  // belong together.
  cleanup.kept = true;
  slot.kept = true;
  co_return Response::json(200, {{"assetId", asset_id}, {"widthPx", image.width}, {"heightPx", image.height},
                                 {"mimeType", image_header::mime_type(image.kind)}, {"sizeBytes", request.body.size()}});
}

// Sends the image itself under the login, with no signed address in between. A fault found by
// body_object is answered anew, because its finished response lacks the reason field.
net::awaitable<Response> FileApi::image_download(const Request& request, const db::Identity& identity) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (std::holds_alternative<Response>(parsed)) co_return image_failure(400, "Il corpo deve essere un oggetto JSON.", "bad_request");
  const std::string* given = uuid_field(std::get<json>(parsed), "assetId");
  if (!given) co_return image_failure(400, "assetId deve essere l’identificativo di un’immagine.", "bad_request");
  // Image folders and names use the lower-case id: one sent as "AB..." would otherwise be looked
  // for in folder AB instead of ab.
  const std::string asset_id = lower(*given);
  auto lease = co_await requests_.at(request.loop).acquire();
  const auto row = co_await db::RequestTx::read_once(*lease, identity, "select mime_type from files.library_image_source($1)",
                                                     db::params(asset_id));
  const auto path = image_path(asset_id);
  std::error_code missing;
  // The error_code form turns an unreadable path into a 404 instead of an exception.
  if (row.rows() == 0 || !std::filesystem::is_regular_file(path, missing)) {
    co_return image_failure(404, "immagine non trovata.", "not_found");
  }
  Response r;
  r.status = 200;
  r.file = path;
  r.set("Content-Type", std::string(row.get(0, 0)));
  // no-cache lets the browser keep its copy but makes it ask again before each use, so the right
  // to see the image is checked every time.
  r.set("Cache-Control", "private, no-cache");
  r.set("X-Content-Type-Options", "nosniff");
  co_return r;
}

// Puts an image into another library under a new id. The database makes the new row and names the
// source; the bytes are then linked or copied, and the commit comes last, so no row is kept
// without its file.
net::awaitable<Response> FileApi::image_copy(const Request& request, const db::Identity& identity) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (std::holds_alternative<Response>(parsed)) co_return image_failure(400, "Il corpo deve essere un oggetto JSON.", "bad_request");
  const json& body = std::get<json>(parsed);
  const std::string* given = uuid_field(body, "assetId");
  if (!given) co_return image_failure(400, "assetId deve essere l’identificativo di un’immagine.", "bad_request");
  const auto dest = body.find("destScope");
  if (dest == body.end() || !dest->is_string() || !is_library_scope(dest->get_ref<const std::string&>())) {
    co_return image_failure(400, "destScope deve essere una libreria: acct: o org: seguito da un identificativo.", "bad_request");
  }
  auto lease = co_await requests_.at(request.loop).acquire();
  db::RequestTx tx(*lease, identity, false);
  const auto row = co_await tx.exec("select asset_id, source_id, width_px, height_px from files.library_image_copy($1, $2)",
                                    db::params(lower(*given), dest->get<std::string>()));
  const std::string asset_id(row.get(0, 0));
  const auto source = image_path(std::string(row.get(0, 1)));
  const auto target = image_path(asset_id);
  std::filesystem::create_directories(target.parent_path());
  // Stored images never change, so the copy may share the bytes.
  std::error_code failed;
  // A hard link is a second name for the same bytes: removing one of the two later leaves the
  // other whole.
  std::filesystem::create_hard_link(source, target, failed);
  if (failed) {
    failed.clear();
    // Linking fails where the file system does not support it, and then a real copy is made. If
    // the source is missing this fails as well, which leads to the 404 below.
    std::filesystem::copy_file(source, target, failed);
  }
  if (failed) co_return image_failure(404, "immagine non trovata.", "not_found");
  // Set up only once the target was made here, so a failed link or copy does not remove a file
  // that already had that name.
  RemoveUnlessKept cleanup{target};
  co_await tx.commit();
  cleanup.kept = true;
  co_return Response::json(200, {{"assetId", asset_id}, {"widthPx", row.integer(0, 2)}, {"heightPx", row.integer(0, 3)}});
}

}  // namespace zunta::backend::files
