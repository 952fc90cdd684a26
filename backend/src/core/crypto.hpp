// Digests, MACs, encodings and random tokens shared by auth, JWTs and signed file addresses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zunta::backend::crypto {

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256_hex(std::string_view data);
struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;  // lower-case hexadecimal
};
// Reads the file in blocks, so a large upload never sits whole in memory; nullopt if it cannot be opened.
std::optional<FileDigest> sha256_file(const std::filesystem::path& path);
// Raw HMAC-SHA-256.
std::string hmac_sha256(std::string_view key, std::string_view data);
std::string hex(std::string_view bytes);

std::string base64url_encode(std::string_view bytes);
// Nullopt for characters outside the URL-safe alphabet or an impossible length; padding is refused.
std::optional<std::string> base64url_decode(std::string_view text);

// Random bytes from libsodium, rendered URL-safe.
std::string random_token(std::size_t bytes);

bool equal_constant_time(std::string_view a, std::string_view b);

// argon2id through libsodium's encoded string form (parameters travel inside the hash).
std::string hash_password(std::string_view password);
bool verify_password(std::string_view password, std::string_view encoded);
// Burns the time of one verification, so unknown accounts answer as slowly as known ones.
void verify_password_dummy(std::string_view password);

// Initialises libsodium; call once before any of the above.
void init();

}  // namespace zunta::backend::crypto
