#include "core/image_header.hpp"

namespace zunta::backend::image_header {

namespace {

constexpr unsigned char kPngSignature[] = {137, 80, 78, 71, 13, 10, 26, 10};

std::uint8_t byte_at(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

std::uint32_t be32(std::string_view s, std::size_t at) {
  return (std::uint32_t{byte_at(s, at)} << 24) | (std::uint32_t{byte_at(s, at + 1)} << 16) |
         (std::uint32_t{byte_at(s, at + 2)} << 8) | std::uint32_t{byte_at(s, at + 3)};
}

std::uint32_t be16(std::string_view s, std::size_t at) {
  return (std::uint32_t{byte_at(s, at)} << 8) | std::uint32_t{byte_at(s, at + 1)};
}

bool is_png(std::string_view s) {
  if (s.size() < sizeof kPngSignature) return false;
  for (std::size_t i = 0; i < sizeof kPngSignature; ++i) {
    if (byte_at(s, i) != kPngSignature[i]) return false;
  }
  return true;
}

bool is_jpeg(std::string_view s) { return s.size() >= 3 && byte_at(s, 0) == 0xFF && byte_at(s, 1) == 0xD8 && byte_at(s, 2) == 0xFF; }

// PNG's largest side is 2^31 - 1; zero is not an image.
bool plausible(std::uint32_t width, std::uint32_t height, std::uint32_t max) {
  return width > 0 && height > 0 && width <= max && height <= max;
}

std::variant<Image, Failure> read_png(std::string_view s) {
  // Signature, then the first chunk: length 13, type IHDR, width, height.
  if (s.size() < 8 + 4 + 4 + 8) return Failure::malformed;
  if (be32(s, 8) != 13 || s.substr(12, 4) != "IHDR") return Failure::malformed;
  const std::uint32_t width = be32(s, 16);
  const std::uint32_t height = be32(s, 20);
  if (!plausible(width, height, 0x7FFFFFFF)) return Failure::malformed;
  return Image{Kind::png, width, height};
}

bool is_start_of_frame(std::uint8_t marker) {
  // C0..CF hold the frame header, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::variant<Image, Failure> read_jpeg(std::string_view s) {
  std::size_t at = 2;
  for (;;) {
    if (at >= s.size() || byte_at(s, at) != 0xFF) return Failure::malformed;
    // Markers may be padded with any number of 0xFF bytes.
    while (at < s.size() && byte_at(s, at) == 0xFF) ++at;
    if (at >= s.size()) return Failure::malformed;
    const std::uint8_t marker = byte_at(s, at++);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length follows
    // The image data (SOS) or its end before any frame header: no size to read.
    if (marker == 0xDA || marker == 0xD9 || marker == 0x00) return Failure::malformed;
    if (at + 2 > s.size()) return Failure::malformed;
    const std::uint32_t length = be16(s, at);
    if (length < 2 || at + length > s.size()) return Failure::malformed;
    if (is_start_of_frame(marker)) {
      // Length, precision, height, width.
      if (length < 7) return Failure::malformed;
      const std::uint32_t height = be16(s, at + 3);
      const std::uint32_t width = be16(s, at + 5);
      if (!plausible(width, height, 0xFFFF)) return Failure::malformed;
      return Image{Kind::jpeg, width, height};
    }
    at += length;
  }
}

}  // namespace

std::variant<Image, Failure> read(std::string_view bytes) {
  if (is_png(bytes)) return read_png(bytes);
  if (is_jpeg(bytes)) return read_jpeg(bytes);
  return Failure::unsupported;
}

const char* mime_type(Kind kind) { return kind == Kind::png ? "image/png" : "image/jpeg"; }

}  // namespace zunta::backend::image_header
