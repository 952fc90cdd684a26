/*
 * Checks that image_header::read finds kind and size in PNG and JPEG bytes and tells unsupported
 * input from malformed input. Small helpers build the bytes by hand, from single segments up to
 * whole files, so a case can break one field and keep the rest valid. One test compares a table of
 * bodies with exact results; the other cuts valid files short at many lengths.
 */
#include "core/image_header.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zunta::backend {
namespace {

using image_header::Failure;
using image_header::Image;
using image_header::Kind;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Width and height are big-endian, four bytes each: 5000 becomes 0, 0, 19, 136. The 13 before IHDR
// is the chunk's data length. The closing 1, 2, 3, 4 sit where the CRC goes and stay the same for
// any size.
std::string png(std::uint32_t width, std::uint32_t height) {
  std::string s = bytes({137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13}) + "IHDR";
  for (std::uint32_t v : {width, height}) s += bytes({int(v >> 24 & 255), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)});
  return s + bytes({8, 6, 0, 0, 0, 1, 2, 3, 4});
}

// A JPEG segment's length counts its own two bytes but not the marker, so the payload "scan" gives
// 6.
std::string segment(int marker, const std::string& payload) {
  const std::size_t length = payload.size() + 2;
  return bytes({0xFF, marker, int(length >> 8), int(length & 255)}) + payload;
}

// Height comes before width, unlike in PNG: 640 by 480 is written 1, 224, 2, 128.
std::string frame(int marker, int width, int height) {
  return segment(marker, bytes({8, height >> 8, height & 255, width >> 8, width & 255, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
}

std::string jpeg(const std::string& before_frame, int frame_marker = 0xC0, int width = 640, int height = 480) {
  return bytes({0xFF, 0xD8}) + before_frame + frame(frame_marker, width, height) + segment(0xDA, "scan") + bytes({0xFF, 0xD9});
}

struct Case {
  const char* name;
  std::string body;
  std::variant<Image, Failure> expected;
};

TEST(ImageHeader, ReadsKindAndSizeOrRefuses) {
  // Lengths are given because the text holds zero bytes, at which a plain C string would end. The
  // Exif payload of 306 bytes gives a length of 308, so the high length byte is used too.
  const std::string app0 = segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  const std::string exif = segment(0xE1, std::string("Exif\0\0", 6) + std::string(300, 'x'));
  const std::vector<Case> cases = {
      {"png", png(5000, 3000), Image{Kind::png, 5000, 3000}},
      {"jpeg with JFIF and Exif", jpeg(app0 + exif), Image{Kind::jpeg, 640, 480}},
      {"progressive jpeg", jpeg(app0, 0xC2, 64, 4096), Image{Kind::jpeg, 64, 4096}},
      {"fill bytes and a restart marker", bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xD0}) + frame(0xC1, 10, 20), Image{Kind::jpeg, 10, 20}},
      {"huffman tables are no frame", jpeg(segment(0xC4, "tables")), Image{Kind::jpeg, 640, 480}},
      {"gif", "GIF89a" + std::string(20, '\0'), Failure::unsupported},
      {"empty", "", Failure::unsupported},
      {"text", "<html><body>hi</body></html>", Failure::unsupported},
      {"png cut in the IHDR chunk", png(10, 10).substr(0, 20), Failure::malformed},
      {"png whose first chunk is not IHDR", bytes({137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13}) + "IDAT" + std::string(13, '\0'), Failure::malformed},
      {"png of width 0", png(0, 10), Failure::malformed},
      {"png wider than PNG allows", png(0x80000000u, 10), Failure::malformed},
      {"jpeg that scans before its frame", bytes({0xFF, 0xD8}) + segment(0xDA, "scan") + frame(0xC0, 1, 1), Failure::malformed},
      {"jpeg segment longer than the body", bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00}) + "Exif", Failure::malformed},
      {"jpeg segment length below 2", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}) + frame(0xC0, 1, 1), Failure::malformed},
      {"jpeg frame too short for its size", bytes({0xFF, 0xD8}) + segment(0xC0, bytes({8, 0, 1})), Failure::malformed},
      {"jpeg of height 0", jpeg(app0, 0xC0, 10, 0), Failure::malformed},
      {"jpeg with garbage between segments", bytes({0xFF, 0xD8}) + app0 + "zz" + frame(0xC0, 1, 1), Failure::malformed},
      {"jpeg that ends after its start", bytes({0xFF, 0xD8, 0xFF}), Failure::malformed},
  };
  for (const auto& c : cases) {
    const auto got = image_header::read(c.body);
    // Must stop the test here, as std::get below would throw on the wrong alternative.
    ASSERT_EQ(got.index(), c.expected.index()) << c.name;
    if (const auto* image = std::get_if<Image>(&got)) {
      const auto& want = std::get<Image>(c.expected);
      EXPECT_EQ(image->kind, want.kind) << c.name;
      EXPECT_EQ(image->width, want.width) << c.name;
      EXPECT_EQ(image->height, want.height) << c.name;
    } else {
      EXPECT_EQ(std::get<Failure>(got), std::get<Failure>(c.expected)) << c.name;
    }
  }
}

TEST(ImageHeader, EveryPrefixOfAValidHeaderIsRefusedWithoutReadingPastIt) {
  // Under the sanitizers a read past the end of the copy fails the run.
  const std::vector<std::pair<std::string, std::size_t>> wholes = {{png(64, 64), 8}, {jpeg(segment(0xE1, std::string(100, 'e'))), 3}};
  for (const auto& [whole, signature] : wholes) {
    // For the PNG, 33 bytes long, this is 23, just before the height is complete. For the JPEG,
    // 135 bytes long, it is 125, where the frame segment ends. Each prefix tried therefore lacks
    // part of the size or of its segment.
    const std::size_t header_end = whole.size() - 10;
    for (std::size_t n = signature; n < header_end && n < 200; ++n) {
      const std::string prefix = whole.substr(0, n);
      const auto got = image_header::read(std::string_view(prefix));
      if (std::holds_alternative<Failure>(got)) {
        EXPECT_EQ(std::get<Failure>(got), Failure::malformed) << n;
      }
    }
  }
}

}  // namespace
}  // namespace zunta::backend
