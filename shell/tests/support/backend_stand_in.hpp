#pragma once
// The backend stand-in for window tests: started on the addresses the embedded page was built with
// (the build settings), with the build's key, over the database of the backend test profile that
// the test command starts; and terms of use of its own, so a sign-up has terms to accept.
#include <filesystem>
#include <memory>
#include <string>

#include "support/desktop_session.hpp"

namespace zunta::testsupport {

class BackendStandIn {
 public:
  // `profile`: the backend test profile's folder; `home`: where its outbox and files go.
  BackendStandIn(const std::filesystem::path& program, const std::filesystem::path& build_settings,
                 const std::filesystem::path& profile, const std::filesystem::path& home);

  // Empty when it runs; else why not.
  const std::string& error() const { return error_; }
  // Publishes a new terms version; answers it (empty when publishing failed).
  std::string publish_terms();

 private:
  std::filesystem::path program_, settings_file_;
  std::unique_ptr<Process> server_;
  std::string error_;
};

// The backend test profile: ZUNTA_BACKEND_PROFILE, else <source>/.local/backend/test.
std::filesystem::path backend_profile(const std::filesystem::path& source_dir);

}  // namespace zunta::testsupport
