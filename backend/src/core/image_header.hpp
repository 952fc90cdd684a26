// What kind of image a body holds and its size in pixels, from its first bytes: PNG (the IHDR
// chunk) or JPEG (the first start-of-frame segment). Every read is checked against the length,
// so a truncated or hostile header answers a failure, never a read past the end.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace zunta::backend::image_header {

enum class Kind { png, jpeg };

struct Image {
  Kind kind;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

enum class Failure {
  unsupported,  // neither a PNG nor a JPEG signature
  malformed,    // the signature is there but the header is truncated or broken
};

std::variant<Image, Failure> read(std::string_view bytes);

const char* mime_type(Kind kind);

}  // namespace zunta::backend::image_header
