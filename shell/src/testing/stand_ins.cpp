/*
 * Replaces the file dialogs and the address opener with versions that need no user. Each request
 * is printed as an event line; dialogs then take their answer from the front of a queue filled
 * from the script, while the opener just reports success. The done callbacks run before open or
 * save returns.
 */
#include "testing/stand_ins.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>

namespace zunta::testing {

namespace {

// Flushed line by line, since output to a pipe is otherwise buffered and a waiting reader would
// not see the event.
void event(const nlohmann::json& what) {
  std::printf("ZUNTA-EVENT %s\n", what.dump().c_str());
  std::fflush(stdout);
}

class ScriptedDialogs final : public fw::DialogBackend {
 public:
  explicit ScriptedDialogs(const std::string& path) {
    std::ifstream in(path);
    // Parsing without exceptions: a missing or malformed script leaves the queue empty, and the
    // dialogs then act as cancelled.
    const auto script = nlohmann::json::parse(in, nullptr, false);
    if (script.is_array()) answers_.assign(script.begin(), script.end());
  }

  void open(const fw::OpenDialogOptions& options,
            std::function<void(std::optional<std::vector<std::string>>)> done) override {
    nlohmann::json filters = nlohmann::json::array();
    for (const auto& f : options.filters) filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
    event({{"dialog", "open"}, {"multiple", options.multiple}, {"filters", filters}});
    const auto answer = next();
    // An entry of another kind, such as one for a save dialog, is used up and counts as a cancel.
    if (!answer.contains("paths")) return done(std::nullopt);
    done(answer["paths"].get<std::vector<std::string>>());
  }

  void save(const fw::SaveDialogOptions& options, std::function<std::string(const std::string&)> finalize,
            std::function<void(std::optional<std::string>)> done) override {
    event({{"dialog", "save"}, {"defaultPath", options.default_path}});
    // Each refusal to overwrite takes the next entry, so the loop ends at the latest when the
    // script runs out and next() answers with a cancel.
    for (;;) {
      const auto answer = next();
      if (!answer.contains("typed")) return done(std::nullopt);
      // The existence test uses the finalized path, not the typed one, because the former is what
      // the caller receives.
      const std::string path = finalize(answer["typed"].get<std::string>());
      struct stat info {};
      if (::stat(path.c_str(), &info) == 0) {
        const bool replace = answer.value("replace", true);
        event({{"overwriteAsked", path}, {"replaced", replace}});
        if (!replace) continue;  // the dialog stays open for the next answer
      }
      return done(path);
    }
  }

 private:
  nlohmann::json next() {
    if (answers_.empty()) return {{"cancel", true}};
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  std::deque<nlohmann::json> answers_;
};

class RecordingOpener final : public fw::UrlOpener {
 public:
  fw::MaybeError open(const std::string& url) override {
    event({{"opened", url}});
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<fw::DialogBackend> make_scripted_dialogs(const std::string& script_path) {
  return std::make_shared<ScriptedDialogs>(script_path);
}

std::shared_ptr<fw::UrlOpener> make_recording_opener() { return std::make_shared<RecordingOpener>(); }

}  // namespace zunta::testing
