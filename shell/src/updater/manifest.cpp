/*
 * Turns the manifest's JSON text into one of three outcomes: a newer release to offer, nothing to
 * offer, or an error text. The running version is parsed first, then the offered version, notes
 * and date, and the address and signature are looked at only once the offered version proves
 * newer. The signature is merely carried along here as text; nothing in this code checks it
 * against a package.
 */
#include "updater/manifest.hpp"

#include <nlohmann/json.hpp>

#include "updater/version.hpp"

namespace zunta::updater {

// Chosen at compile time. On another processor the key is "linux-unknown", so a manifest with
// "platforms" is refused unless it lists that very key, while one with a top-level "url" can still
// be used.
std::string_view platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

std::string invalid_manifest(std::string_view reason) {
  return "could not fetch a valid release JSON from the remote: " + std::string(reason);
}

namespace {

// Checks only the shape of the first ten characters: digits, with '-' at indexes 4 and 7.
// "2026-12-01T10:00:00Z" passes on its "2026-12-01"; what follows is not examined.
bool looks_like_date(const std::string& s) {
  if (s.size() < 10) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    if ((i == 4 || i == 7) ? s[i] != '-' : !digit) return false;
  }
  return true;
}

// Treats a missing member and one of another type alike, as null. The pointer leads into `object`,
// so it is valid only while that document lives.
const nlohmann::json* string_member(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? &*it : nullptr;
}

}  // namespace

ManifestResult read_manifest(std::string_view body, std::string_view current_version, std::string_view platform) {
  ManifestResult out;
  const auto current = parse_version(current_version);
  // Without a valid version of its own the program can't tell what is newer. This error lacks the
  // manifest prefix because the manifest is not at fault.
  if (!current) {
    out.error = "the program's own version \"" + std::string(current_version) + "\" is not a semantic version";
    return out;
  }
  // The last argument turns exceptions off, so malformed text comes back as a discarded value,
  // tested next.
  const auto doc = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    out.error = invalid_manifest("the answer is not a JSON object");
    return out;
  }
  const auto* version_text = string_member(doc, "version");
  const auto version = version_text ? parse_version(version_text->get<std::string>()) : std::nullopt;
  if (!version) {
    out.error = invalid_manifest("\"version\" is missing or not a semantic version");
    return out;
  }
  Release release;
  release.version = version_text->get<std::string>();
  // Drops the one leading "v" that parse_version also accepts, so "v1.2.5" is reported as "1.2.5".
  if (release.version.starts_with('v')) release.version.erase(0, 1);
  if (const auto it = doc.find("notes"); it != doc.end() && !it->is_null()) {
    if (!it->is_string()) {
      out.error = invalid_manifest("\"notes\" is not text");
      return out;
    }
    release.notes = it->get<std::string>();
  }
  if (const auto it = doc.find("pub_date"); it != doc.end() && !it->is_null()) {
    if (!it->is_string() || !looks_like_date(it->get<std::string>())) {
      out.error = invalid_manifest("\"pub_date\" is not a date");
      return out;
    }
    release.date = it->get<std::string>();
  }

  // Not newer: nothing is offered, whatever the rest of the manifest says.
  if (compare(*version, *current) <= 0) return out;

  // Once "platforms" is present, even as null, it decides alone: a platform missing from it is an
  // error, with no fallback to a top-level "url".
  const nlohmann::json* entry = &doc;
  if (const auto platforms = doc.find("platforms"); platforms != doc.end()) {
    const auto it = platforms->is_object() ? platforms->find(platform) : platforms->end();
    if (!platforms->is_object() || it == platforms->end() || !it->is_object()) {
      out.error = invalid_manifest("it offers no package for " + std::string(platform));
      return out;
    }
    entry = &*it;
  }
  const auto* url = string_member(*entry, "url");
  const auto* signature = string_member(*entry, "signature");
  if (!url || url->get<std::string>().empty()) {
    out.error = invalid_manifest("it gives no download address");
    return out;
  }
  // Only https: the package is checked before it is installed, but its address must not leak
  // what is being fetched, nor let a network on the way withhold or stall it unseen.
  if (!url->get<std::string>().starts_with("https://")) {
    out.error = invalid_manifest("the download address must use https");
    return out;
  }
  if (!signature || signature->get<std::string>().empty()) {
    // Worded without "signature", which would make the page sort this as a refused signature.
    out.error = invalid_manifest("it gives no signing data for the package");
    return out;
  }
  release.url = url->get<std::string>();
  release.signature = signature->get<std::string>();
  out.release = std::move(release);
  return out;
}

}  // namespace zunta::updater
