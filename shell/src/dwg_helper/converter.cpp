/*
 * Works out why the separate converter program cannot be used and wraps that reason in an error
 * reply frame.
 */
#include "dwg_helper/converter.hpp"

#include <sys/stat.h>

#include <system_error>

#include "dwg_helper/reply.hpp"
#include "framework/program_path.hpp"

namespace zunta::dwg {

std::string converter_unavailable_reason(const std::filesystem::path& program) {
  const auto folder = program.parent_path();
  // A bare program name without a slash has an empty parent path.
  if (folder.empty()) return "cannot locate the app folder";
  const auto converter = folder / kConverterName;
  struct stat info {};
  // lstat: a link named like the converter is not the converter.
  if (::lstat(converter.c_str(), &info) != 0) return "the local converter is not installed";
  // Since lstat does not follow links, a symbolic link ends here, as does a directory.
  if (!S_ISREG(info.st_mode)) return "the local converter is not a regular file";
  return "this build does not pin the local converter";
}

fw::Bytes run_local_converter(const fw::Bytes&, const CancelFlag&) {
  const auto program = fw::program_path();
  const std::string reason = program ? converter_unavailable_reason(*program) : "cannot locate the app folder";
  return error_reply("unavailable", reason);
}

}  // namespace zunta::dwg
