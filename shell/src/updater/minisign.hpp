#pragma once
// minisign signatures, checked with libsodium: the public key and signature files, the plain
// ("Ed", Ed25519 over the file) and prehashed ("ED", Ed25519 over the file's BLAKE2b-512) forms,
// the key id, and the global signature over the trusted comment. Every failure's text says
// "signature" or "public key", the words the page sorts as a refused signature.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/error.hpp"

namespace zunta::updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// The key as minisign writes it (the .pub file, its base64, or the bare key line); nullopt and
// `error` set when it is not one.
std::optional<PublicKey> parse_public_key(std::string_view text, std::string& error);

// The .minisig file, as text or as the base64 of that text.
std::optional<Signature> parse_signature(std::string_view text, std::string& error);

// Checks `data` against the signature: key id, signature over the file, global signature.
fw::MaybeError verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);

// Both parsed and checked in one go.
fw::MaybeError verify_minisign(std::string_view public_key, std::string_view signature,
                               std::span<const std::uint8_t> data);

// The key id as minisign prints it (16 upper-case hexadecimal digits, most significant byte first).
std::string key_id_text(const std::array<std::uint8_t, 8>& id);

}  // namespace zunta::updater
