#pragma once
// Test builds only: file dialogs that answer from a script and an address opener that records,
// each reporting what happened as "ZUNTA-EVENT <json>" lines on standard output.
#include <memory>
#include <string>

#include "framework/host.hpp"

namespace zunta::testing {

// Answers, in order, from the JSON array in `script_path`: {"paths": [...]} for an open dialog,
// {"typed": "..."} for a save dialog (with "replace": false when the user declines to overwrite,
// after which the next entry is the user's next answer in the same dialog), {"cancel": true}.
std::shared_ptr<fw::DialogBackend> make_scripted_dialogs(const std::string& script_path);
std::shared_ptr<fw::UrlOpener> make_recording_opener();

}  // namespace zunta::testing
