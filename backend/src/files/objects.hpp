// Where the service keeps a file's bytes: under the files folder, by its id (checked to be a UUID
// before it gets here, so it cannot leave the folder).
#pragma once

#include <filesystem>
#include <string>

namespace zunta::backend::files {

inline std::filesystem::path object_file_path(const std::filesystem::path& files_dir, const std::string& file_id) {
  return files_dir / "objects" / file_id.substr(0, 2) / file_id;
}

}  // namespace zunta::backend::files
