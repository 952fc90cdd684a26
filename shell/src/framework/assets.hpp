#pragma once
// The embedded web application: a static table of Brotli-compressed files generated at build time,
// looked up by path and decompressed on request. Nothing here touches the file system.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zunta::fw {

struct EmbeddedFile {
  std::string_view path;  // absolute key of the build output, e.g. "/assets/index-1a2b3c4d.js"
  std::uint64_t offset;   // into the blob
  std::uint32_t compressed_size;
  std::uint32_t original_size;
};

struct EmbeddedAssets {
  std::span<const EmbeddedFile> files;  // sorted by path
  const std::uint8_t* blob = nullptr;
  std::size_t blob_size = 0;

  std::uint64_t original_total() const;
  std::uint64_t compressed_total() const;
};

struct Asset {
  std::string_view path;          // the key that matched
  std::string_view content_type;  // mime type, without parameters
  std::string bytes;              // decompressed
};

// Content type by the file's extension; unknown extensions are application/octet-stream.
std::string_view content_type_for(std::string_view path);
// True for types whose header value gets "; charset=utf-8".
bool is_text_type(std::string_view content_type);

// Turns a request path into the form the table is keyed by: query and fragment dropped,
// percent-escapes decoded, a leading "/" ensured and a trailing "/" dropped ("/" becomes "").
std::string normalize_request_path(std::string_view request_path);

class AssetService {
 public:
  explicit AssetService(const EmbeddedAssets& assets) : assets_(assets) {}

  // The file for a request path with the fall-backs: the path, path + ".html",
  // path + "/index.html", then "/index.html". nullopt only when even that is missing.
  std::optional<Asset> get(std::string_view request_path) const;

  // Exact look-up of a table key.
  const EmbeddedFile* find(std::string_view key) const;
  // Decompressed bytes of one entry; nullopt if the stored data is corrupt.
  std::optional<std::string> read(const EmbeddedFile& file) const;

 private:
  const EmbeddedAssets& assets_;
};

// The table linked into this binary (generated).
const EmbeddedAssets& embedded_assets();

}  // namespace zunta::fw
