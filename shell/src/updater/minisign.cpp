/*
 * Reads minisign public keys and signature files and checks downloaded bytes against them. Each
 * input is first unwrapped to plain text, split into lines, and its base64 lines decoded to byte
 * blocks whose size and algorithm letters are tested before the fields are copied out.
 * Verification then goes from the key id to the signature over the data and last to the global
 * signature over the trusted comment. An empty result means every step passed; otherwise the text
 * of the first failure is returned.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <vector>

namespace zunta::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init gives 0 on the first start and 1 when already started, so only a negative value is a
// failure. The static keeps the one result for later calls.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> base64(std::string_view text) {
  if (!sodium_ready()) return std::nullopt;
  text = trim(text);
  // Room for the decoded bytes, rounded up: 56 characters give 45 bytes of room for the 42 of a
  // public key. The real length replaces it below.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // With an end pointer given, libsodium stops at the first character it can't use instead of
  // failing, so `end` must be compared with the end of the text to refuse trailing characters.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The views point into `text`, so callers keep the unwrapped string in a local for as long as they
// use the lines. A final newline adds no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// A file given as the base64 of its text (as build settings and update manifests carry it).
std::string unwrap(std::string_view text) {
  const std::string_view bare = trim(text);
  // Text that already starts with the comment is used as it is. A bare key line is valid base64
  // too, but decodes to bytes starting "Ed" rather than to the comment, so it falls through and is
  // returned unchanged.
  if (bare.starts_with(kUntrusted)) return std::string(bare);
  if (auto decoded = base64(bare); decoded && std::string_view(reinterpret_cast<const char*>(decoded->data()),
                                                              decoded->size()).starts_with(kUntrusted)) {
    return std::string(decoded->begin(), decoded->end());
  }
  return std::string(bare);
}

}  // namespace

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The id is stored least significant byte first, so it is walked backwards: bytes 01 02 … 08
  // print as "0807060504030201".
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    out += kHex[*it >> 4];
    out += kHex[*it & 15];
  }
  return out;
}

std::optional<PublicKey> parse_public_key(std::string_view text, std::string& error) {
  const std::string file = unwrap(text);
  std::string_view key_line;
  // The first line that is neither blank nor the untrusted comment is taken as the key. If there
  // is none, `key_line` stays empty and the size test below refuses it.
  for (const auto line : lines_of(file)) {
    if (line.empty() || line.starts_with(kUntrusted)) continue;
    key_line = line;
    break;
  }
  const auto bytes = base64(key_line);
  // Layout: 2 algorithm letters, 8 bytes of key id, 32 bytes of Ed25519 key, 42 in all. The copies
  // below rely on this exact size.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    error = "the updater's public key is not a minisign public key";
    return std::nullopt;
  }
  PublicKey key;
  std::copy(bytes->begin() + 2, bytes->begin() + 10, key.key_id.begin());
  std::copy(bytes->begin() + 10, bytes->end(), key.key.begin());
  return key;
}

std::optional<Signature> parse_signature(std::string_view text, std::string& error) {
  const std::string file = unwrap(text);
  const auto lines = lines_of(file);
  // untrusted comment, signature, trusted comment, global signature
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    error = "the update's signature is not a minisign signature";
    return std::nullopt;
  }
  const auto sig = base64(lines[1]);
  const auto global = base64(lines[3]);
  // 2 algorithm letters, 8 bytes of key id and 64 of signature make 74. The second letter picks
  // the form: 'd' signs the file itself, 'D' its hash.
  if (!sig || sig->size() != 74 || (*sig)[0] != 'E' || ((*sig)[1] != 'd' && (*sig)[1] != 'D')) {
    error = "the update's signature is not a minisign signature";
    return std::nullopt;
  }
  if (!global || global->size() != 64) {
    error = "the update's signature has no valid global signature";
    return std::nullopt;
  }
  Signature out;
  out.prehashed = (*sig)[1] == 'D';
  std::copy(sig->begin() + 2, sig->begin() + 10, out.key_id.begin());
  std::copy(sig->begin() + 10, sig->end(), out.signature.begin());
  // Kept byte for byte, since the global signature covers exactly this text; trimming or rewriting
  // it would make verify fail.
  out.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy(global->begin(), global->end(), out.global_signature.begin());
  return out;
}

fw::MaybeError verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data) {
  if (!sodium_ready()) return "the signature cannot be checked: libsodium did not start";
  // Compared first so that a signature by another key is reported with both ids, not as a damaged
  // download.
  if (signature.key_id != key.key_id) {
    return "the update's signature was made with key " + key_id_text(signature.key_id) +
           ", not with the updater's public key " + key_id_text(key.key_id);
  }
  // Declared outside the branch because `message` may become a view of it and is read after the
  // branch ends. Its 64 bytes are the BLAKE2b-512 length that the prehashed form signs.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  std::span<const std::uint8_t> message = data;
  if (signature.prehashed) {
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    message = digest;
  }
  if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(), key.key.data()) != 0) {
    return "the update's signature does not match the downloaded file";
  }
  // The trusted comment is covered by the global signature: signature bytes, then the comment.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) != 0) {
    return "the update's signature has a trusted comment that its global signature does not cover";
  }
  return std::nullopt;
}

fw::MaybeError verify_minisign(std::string_view public_key, std::string_view signature,
                               std::span<const std::uint8_t> data) {
  std::string error;
  const auto key = parse_public_key(public_key, error);
  if (!key) return error;
  const auto sig = parse_signature(signature, error);
  if (!sig) return error;
  return verify(*key, *sig, data);
}

}  // namespace zunta::updater
