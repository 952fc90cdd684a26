// The embedded web application: look-up with its fall-backs, bytes equal to the web build, types.
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/assets.hpp"

namespace zunta::fw {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as stored, which the byte comparisons need. A file that cannot be
// opened gives an empty string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(AssetsTest, EveryFileOfTheWebBuildIsServedByteEqual) {
  const AssetService service(embedded_assets());
  const fs::path dist = ZUNTA_DIST_DIR;
  std::size_t files = 0, hashed = 0;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    // generic_string writes forward slashes on every platform, so the key has the form of a
    // request path, such as "/assets/x.js".
    const std::string key = "/" + fs::relative(item.path(), dist).generic_string();
    const auto asset = service.get(key);
    ASSERT_TRUE(asset) << key;
    // A missing file would be answered with index.html, so the path shows that this very file was
    // found.
    EXPECT_EQ(asset->path, key);
    // Compares inside EXPECT_TRUE so that a mismatch prints the key and not the contents of both
    // files.
    EXPECT_TRUE(asset->bytes == read_file(item.path())) << key;
    ++files;
    if (key.starts_with("/assets/")) ++hashed;
  }
  // The loop proves that each built file is embedded; equal counts then rule out leftover entries
  // that the build no longer has.
  EXPECT_EQ(files, embedded_assets().files.size());
  EXPECT_GT(hashed, 0u) << "the web build has hashed modules";
}

TEST(AssetsTest, FallBacksServeTheApplication) {
  const AssetService service(embedded_assets());
  const std::string index = read_file(fs::path(ZUNTA_DIST_DIR) / "index.html");
  // Unknown paths get the application page, even one that looks like a script under /assets/, and
  // the content type is then that of the page, not of the requested name.
  for (const char* path : {"/", "", "/index.html", "/projects/p-123", "/projects/p-123/", "/?tab=cables",
                           "/#/x", "/assets/missing-00000000.js"}) {
    const auto asset = service.get(path);
    ASSERT_TRUE(asset) << path;
    EXPECT_EQ(asset->path, "/index.html") << path;
    EXPECT_EQ(asset->content_type, "text/html") << path;
    EXPECT_TRUE(asset->bytes == index) << path;
  }
  // The query is cut off before the look-up, so a versioned address still finds its file and does
  // not fall back to the page.
  const auto theme = service.get("/theme-init.js?v=2");
  ASSERT_TRUE(theme);
  EXPECT_EQ(theme->path, "/theme-init.js");
}

// A small hand-made table: the fall-back order, and a corrupt entry.
TEST(AssetsTest, FallBackOrderAndCorruptData) {
  std::string blob;
  std::vector<std::string> keys;
  // Compresses one text, appends it to the blob and records its offset and both sizes. The path
  // stays empty until all keys are stored.
  auto add = [&](std::string key, std::string text, std::vector<EmbeddedFile>& files) {
    std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes written, which is
    // what gets recorded and appended.
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                          reinterpret_cast<std::uint8_t*>(out.data()));
    keys.push_back(std::move(key));
    files.push_back({{}, blob.size(), static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(text.size())});
    blob.append(out.data(), size);
  };
  std::vector<EmbeddedFile> files;
  // Room for eight keys, of which five are used, so the vector does not reallocate and the strings
  // keep their addresses.
  keys.reserve(8);
  add("/a b.txt", "spaced", files);
  add("/docs.html", "docs page", files);
  add("/guide/index.html", "guide", files);
  add("/index.html", "app", files);
  add("/z.bin", "zz", files);
  // The path is set here, once no more keys are added, so the entry and its key belong together by
  // index.
  for (std::size_t i = 0; i < files.size(); ++i) files[i].path = keys[i];
  files.back().compressed_size = 1;  // truncated data
  // Takes the blob's address after the last append, since growing the string may move its bytes.
  // The struct holds a bare pointer, so the blob must outlive it unchanged.
  EmbeddedAssets assets{files, reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()};
  const AssetService service(assets);

  struct Case {
    const char* request;
    const char* body;
  };
  // "/docs" is completed to "/docs.html" and "/guide" to "/guide/index.html", with or without the
  // final slash; "%20" is decoded to the space in the key. What matches none of these ends at
  // "/index.html".
  for (const Case& c : {Case{"/docs", "docs page"}, Case{"/guide", "guide"}, Case{"/guide/", "guide"},
                        Case{"/a%20b.txt", "spaced"}, Case{"/nothing", "app"}, Case{"/", "app"}}) {
    const auto asset = service.get(c.request);
    ASSERT_TRUE(asset) << c.request;
    EXPECT_EQ(asset->bytes, c.body) << c.request;
  }
  // The entry is found but cannot be decompressed, and the answer is no asset at all, not the
  // fall-back page.
  EXPECT_FALSE(service.get("/z.bin")) << "corrupt data is never served";
  // Sums the uncompressed sizes, 25 here; shortening the compressed size of the last entry leaves
  // its 2 in the sum.
  EXPECT_EQ(assets.original_total(), 6u + 9 + 5 + 3 + 2);
}

TEST(AssetsTest, ContentTypesByExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  // The last extension counts, in any letter case: "/IMG.PNG" is a PNG, while "/archive.tar.gz" is
  // judged by "gz". A name without an extension, or with just a leading dot, gets the general
  // binary type.
  for (const Case& c : {Case{"/assets/index-1a2b3c4d.js", "text/javascript"},
                        Case{"/assets/worker-1a2b3c4d.mjs", "text/javascript"},
                        Case{"/assets/quickjs-1a2b3c4d.wasm", "application/wasm"},
                        Case{"/assets/index-1a2b3c4d.css", "text/css"},
                        Case{"/fonts/Inter-Regular.woff2", "font/woff2"},
                        Case{"/fonts/Inter-Regular.ttf", "font/ttf"},
                        Case{"/favicon.svg", "image/svg+xml"},
                        Case{"/zunta-icon.png", "image/png"},
                        Case{"/index.html", "text/html"},
                        Case{"/third-party-notices.txt", "text/plain"},
                        Case{"/IMG.PNG", "image/png"},
                        Case{"/_headers", "application/octet-stream"},
                        Case{"/.hidden", "application/octet-stream"},
                        Case{"/archive.tar.gz", "application/octet-stream"}}) {
    EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
  }
  EXPECT_TRUE(is_text_type("text/javascript"));
  EXPECT_FALSE(is_text_type("application/wasm"));
}

TEST(AssetsTest, RequestPathsNormalise) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The root becomes the empty string, trailing slashes go, and a missing leading slash is added.
  // Escapes are decoded where they are complete, so "%2F" turns into a slash, while "%zz" and the
  // cut-off "%4" stay as written.
  for (const Case& c : {Case{"/", ""}, Case{"", ""}, Case{"index.html", "/index.html"},
                        Case{"/a/b/?q=1#f", "/a/b"}, Case{"/a%2Fb", "/a/b"}, Case{"/bad%zz", "/bad%zz"},
                        Case{"/end%4", "/end%4"}, Case{"//", ""}}) {
    EXPECT_EQ(normalize_request_path(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace zunta::fw
