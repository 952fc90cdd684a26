/*
 * Finds the embedded file for a request path and returns its decompressed bytes with a content
 * type. AssetService::get normalises the path, tries the fall-back keys in turn through find, and
 * unpacks the first hit with read. Nothing is cached, so each request decompresses its file again.
 */
#include "framework/assets.hpp"

#include "framework/text.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace zunta::fw {

// Summed in 64 bits, since the 32-bit sizes of several files could together overflow their own
// width.
std::uint64_t EmbeddedAssets::original_total() const {
  std::uint64_t total = 0;
  for (const auto& f : files) total += f.original_size;
  return total;
}

std::uint64_t EmbeddedAssets::compressed_total() const {
  std::uint64_t total = 0;
  for (const auto& f : files) total += f.compressed_size;
  return total;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"wasm", "application/wasm"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"txt", "text/plain"},
      {"xml", "application/xml"},
      {"pdf", "application/pdf"},
      {"csv", "text/csv"},
      {"webmanifest", "application/manifest+json"},
      {"icns", "image/icns"},
  }};
  // The directory part goes first, so a dot in a folder name is not taken for an extension:
  // "/v1.2/App.JS" gives "App.JS", then "js" and text/javascript, while "/v1.2/readme" has no dot
  // left and gets the default.
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
  const std::string ext = ascii_lower(name.substr(dot + 1));
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

bool is_text_type(std::string_view type) {
  return type.starts_with("text/") || type == "application/json" || type == "image/svg+xml" ||
         type == "application/xml" || type == "application/manifest+json";
}


std::string normalize_request_path(std::string_view request_path) {
  // Cut before decoding, so that an escaped %3F or %23 stays part of the file name.
  const auto cut = request_path.find_first_of("?#");
  if (cut != std::string_view::npos) request_path = request_path.substr(0, cut);

  std::string path = percent_decode(request_path);
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

const EmbeddedFile* AssetService::find(std::string_view key) const {
  // The binary search relies on the table being sorted by path. It yields the first key not less
  // than the wanted one, so equality must still be checked.
  auto it = std::lower_bound(assets_.files.begin(), assets_.files.end(), key,
                             [](const EmbeddedFile& f, std::string_view k) { return f.path < k; });
  if (it == assets_.files.end() || it->path != key) return nullptr;
  return &*it;
}

std::optional<std::string> AssetService::read(const EmbeddedFile& file) const {
  if (file.offset + file.compressed_size > assets_.blob_size) return std::nullopt;
  std::string out(file.original_size, '\0');
  // Holds the buffer's capacity on entry and the bytes written on return; a file that unpacks to
  // fewer bytes than recorded is refused as well.
  std::size_t decoded = out.size();
  const auto result = BrotliDecoderDecompress(
      file.compressed_size, assets_.blob + file.offset, &decoded,
      reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.original_size) return std::nullopt;
  return out;
}

std::optional<Asset> AssetService::get(std::string_view request_path) const {
  const std::string path = normalize_request_path(request_path);
  // For "/" the normalised path is empty, so the third key is already "/index.html".
  const std::string candidates[] = {path, path + ".html", path + "/index.html", "/index.html"};
  for (const auto& candidate : candidates) {
    const EmbeddedFile* file = find(candidate);
    if (!file) continue;
    auto bytes = read(*file);
    // A hit that cannot be unpacked ends the search, so no fall-back page is served in its place.
    if (!bytes) return std::nullopt;
    return Asset{file->path, content_type_for(file->path), std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace zunta::fw
