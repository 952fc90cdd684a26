#pragma once
// Which addresses the URL opener may open: a web pattern ("https://site/*") admits any path on
// exactly that scheme, host and port; a "mailto:" pattern admits exactly that address.
#include <span>
#include <string_view>

namespace zunta::plugins {

bool url_in_scope(std::span<const std::string_view> patterns, std::string_view url);

}  // namespace zunta::plugins
