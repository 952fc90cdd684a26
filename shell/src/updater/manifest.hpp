#pragma once
// The update manifest: which version is offered, its notes and date, and for this platform the
// https address of the package and its minisign signature.
//   {"version": "1.2.5", "notes": "…", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<base64 of the .minisig>"}}}
// A manifest may give "url" and "signature" at its top level instead of per platform.
// Failures read "could not fetch a valid release JSON from the remote: …", which the page sorts as
// missing update information; none of them uses the words it takes for a bad signature.
#include <optional>
#include <string>
#include <string_view>

namespace zunta::updater {

// This build's key in "platforms".
std::string_view platform_key();

struct Release {
  std::string version;
  std::string notes;
  std::optional<std::string> date;
  std::string url;
  std::string signature;
};

struct ManifestResult {
  std::optional<Release> release;  // set only when strictly newer than the running version
  std::string error;               // set when the manifest is not usable
};

ManifestResult read_manifest(std::string_view body, std::string_view current_version,
                             std::string_view platform = platform_key());

// The common start of every manifest failure.
std::string invalid_manifest(std::string_view reason);

}  // namespace zunta::updater
