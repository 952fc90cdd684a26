// Build-time tool: compresses every file under the given folders with Brotli into one blob and
// writes a C++ source that embeds the blob (.incbin) with a sorted table of path keys.
//
//   embed_assets --out <stem> [--quality N] [--cache <dir>] <folder>...
//
// Writes <stem>.bin and <stem>.cpp. A file found in two folders is an error. Compressed outputs are
// cached by content digest, so rebuilding after a small change recompresses only what changed.
#include <brotli/encode.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string key;
  std::string original;
  std::string compressed;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "embed_assets: " << message << "\n";
  std::exit(1);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const std::string& data) {
  // Unique per writer: the release and test embeddings run side by side and share the cache, and
  // two identical files compress to the same cache entry.
  static std::atomic<unsigned> counter{0};
  const fs::path tmp = path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) fail("cannot write " + tmp.string());
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) fail("cannot write " + tmp.string());
  }
  fs::rename(tmp, path);
}

// Leaves an unchanged output alone, so a rebuild recompiles and relinks nothing.
void write_if_changed(const fs::path& path, const std::string& data) {
  if (fs::exists(path) && fs::file_size(path) == data.size() && read_file(path) == data) return;
  write_file(path, data);
}

std::string hex_digest(const std::string& data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

bool is_text(const std::string& key) {
  for (const char* ext : {".js", ".mjs", ".css", ".html", ".svg", ".json", ".txt", ".map"}) {
    if (key.ends_with(ext)) return true;
  }
  return false;
}

std::string compress(const Entry& e, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(e.original.size()) + 64, '\0');
  std::size_t size = out.size();
  const auto mode = is_text(e.key) ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC;
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, mode, e.original.size(),
                             reinterpret_cast<const std::uint8_t*>(e.original.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    fail("brotli failed on " + e.key);
  }
  out.resize(size);
  return out;
}

// A C++ string literal that holds any bytes.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '@' || c == '+') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  std::string stem;
  int quality = 11;
  fs::path cache;
  std::vector<fs::path> roots;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      stem = argv[++i];
    } else if (arg == "--quality" && i + 1 < argc) {
      quality = std::stoi(argv[++i]);
    } else if (arg == "--cache" && i + 1 < argc) {
      cache = argv[++i];
    } else {
      roots.emplace_back(arg);
    }
  }
  if (stem.empty() || roots.empty()) fail("usage: embed_assets --out <stem> [--quality N] [--cache dir] <folder>...");
  if (quality < 0 || quality > 11) fail("quality must be 0..11");

  std::map<std::string, Entry> by_key;
  for (const auto& root : roots) {
    if (!fs::is_directory(root)) fail("not a folder: " + root.string() + " (build the web application first)");
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      if (!item.is_regular_file()) continue;
      std::string key = "/" + fs::relative(item.path(), root).generic_string();
      if (by_key.contains(key)) fail("two files for " + key);
      by_key.emplace(key, Entry{key, read_file(item.path()), {}});
    }
  }
  if (!by_key.contains("/index.html")) fail("no /index.html among the files");

  std::vector<Entry*> entries;
  for (auto& [key, e] : by_key) entries.push_back(&e);

  if (!cache.empty()) fs::create_directories(cache);
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i; (i = next++) < entries.size();) {
      Entry& e = *entries[i];
      fs::path cached;
      if (!cache.empty()) {
        cached = cache / (hex_digest(e.original) + "-q" + std::to_string(quality) + ".br");
        if (fs::exists(cached)) {
          e.compressed = read_file(cached);
          continue;
        }
      }
      e.compressed = compress(e, quality);
      if (!cached.empty()) write_file(cached, e.compressed);
    }
  };
  std::vector<std::thread> threads;
  const unsigned n = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();

  std::string blob;
  std::ostringstream table;
  for (const Entry* e : entries) {
    if (e->original.size() > UINT32_MAX) fail(e->key + " is too large to embed");
    table << "    {" << literal(e->key) << ", " << blob.size() << "u, " << e->compressed.size() << "u, "
          << e->original.size() << "u},\n";
    blob += e->compressed;
  }

  const fs::path bin = fs::absolute(stem + ".bin");
  if (bin.string().find_first_of("\"\\\n") != std::string::npos) fail("unusable build path " + bin.string());
  write_if_changed(bin, blob);

  std::ostringstream src;
  src << "// Generated by embed_assets; do not edit.\n"
      << "#include <cstdint>\n#include \"framework/assets.hpp\"\n\n"
      << "extern \"C\" const std::uint8_t zunta_embedded_blob[];\n"
      << "extern \"C\" const std::uint8_t zunta_embedded_blob_end[];\n"
      << "asm(\".section .rodata\\n\"\n"
      << "    \".balign 16\\n\"\n"
      << "    \".global zunta_embedded_blob\\n\"\n"
      << "    \"zunta_embedded_blob:\\n\"\n"
      << "    \".incbin \\\"" << bin.string() << "\\\"\\n\"\n"
      << "    \".global zunta_embedded_blob_end\\n\"\n"
      << "    \"zunta_embedded_blob_end:\\n\"\n"
      << "    \".byte 0\\n\"\n"
      << "    \".previous\\n\");\n\n"
      << "namespace zunta::fw {\nnamespace {\n"
      << "constexpr EmbeddedFile kFiles[] = {\n"
      << table.str() << "};\n}  // namespace\n\n"
      << "const EmbeddedAssets& embedded_assets() {\n"
      << "  static const EmbeddedAssets assets{kFiles, zunta_embedded_blob,\n"
      << "      static_cast<std::size_t>(zunta_embedded_blob_end - zunta_embedded_blob)};\n"
      << "  return assets;\n}\n\n}  // namespace zunta::fw\n";
  write_if_changed(stem + ".cpp", src.str());

  std::cout << "embed_assets: " << entries.size() << " files, " << blob.size() << " bytes compressed\n";
  return 0;
}
