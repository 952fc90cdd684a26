#include "dwg_helper/converter.hpp"

#include <sys/stat.h>

#include <system_error>

#include "dwg_helper/reply.hpp"

namespace zunta::dwg {

std::string converter_unavailable_reason(const std::filesystem::path& program) {
  const auto folder = program.parent_path();
  if (folder.empty()) return "cannot locate the app folder";
  const auto converter = folder / kConverterName;
  struct stat info {};
  // lstat: a link named like the converter is not the converter.
  if (::lstat(converter.c_str(), &info) != 0) return "the local converter is not installed";
  if (!S_ISREG(info.st_mode)) return "the local converter is not a regular file";
  return "this build does not pin the local converter";
}

fw::Bytes run_local_converter(const fw::Bytes&, const CancelFlag&) {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string reason =
      error ? "cannot locate the app: " + error.message() : converter_unavailable_reason(program);
  return error_reply("unavailable", reason);
}

}  // namespace zunta::dwg
