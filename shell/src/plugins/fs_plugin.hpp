#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "framework/plugin.hpp"
#include "plugins/file_access.hpp"

namespace zunta::plugins {

// "plugin:fs|read_file" ({path}, answers the bytes) and "plugin:fs|write_file" (raw body, the
// path percent-encoded in the `path` header), each limited to the paths picked in a dialog.
std::unique_ptr<fw::Plugin> make_fs_plugin(std::shared_ptr<FileAccess> access);

// Replaces the file at `path` with `bytes` through a temporary file beside it, so a failed write
// leaves the old file whole. "" on success, else the reason.
std::string write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes);
// nullopt with `error` set when the file cannot be read.
std::optional<fw::Bytes> read_whole_file(const std::string& path, std::string& error);

}  // namespace zunta::plugins
