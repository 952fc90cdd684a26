/*
 * Turns the page's open and save commands into native dialogs and records what the user picks in
 * the shared FileAccess, which the file-system plugin consults before it touches a path. Arguments
 * are parsed first, so a bad one rejects the call before a dialog is requested. The answer is sent
 * from the callback handed to the host, and a dialog without a pick resolves to null rather than
 * to an error.
 */
#include "plugins/dialog_plugin.hpp"

#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/args.hpp"

namespace zunta::fw {

// {name, extensions} of the page's filters.
std::string from_arg(const json& value, FileFilter& out) {
  if (auto reason = expect_record(value, "DialogFilter"); !reason.empty()) return reason;
  // Filled locally and moved to out only once both fields have parsed, so a failure leaves out
  // untouched. An empty string means success.
  FileFilter filter;
  if (auto reason = field(value, "name", filter.name); !reason.empty()) return reason;
  if (auto reason = field(value, "extensions", filter.extensions); !reason.empty()) return reason;
  out = std::move(filter);
  return {};
}

}  // namespace zunta::fw

namespace zunta::plugins {

namespace {

class DialogPlugin final : public fw::Plugin {
 public:
  explicit DialogPlugin(std::shared_ptr<FileAccess> access) : access_(std::move(access)) {}
  std::string name() const override { return "dialog"; }
  fw::MaybeError initialize(fw::App& app) override {
    // Both commands use this pointer, so initialize must run before the first one.
    host_ = &app.host();
    return std::nullopt;
  }

  bool handle(std::string_view command, fw::Invoke& call) override {
    if (command == "open") {
      open(call);
    } else if (command == "save") {
      save(call);
    } else {
      return false;
    }
    // Also true when the arguments were rejected, because the call has then been answered.
    return true;
  }

 private:
  void open(fw::Invoke& call) {
    fw::Args args(call);
    fw::OpenDialogOptions options;
    if (!args.get_optional("multiple", options.multiple) || !args.get_optional("directory", options.directory) ||
        !args.get_optional("filters", options.filters) || !args.get_optional("defaultPath", options.default_path) ||
        !args.get_optional("title", options.title)) {
      return call.resolver.reject(args.error());
    }
    const bool multiple = options.multiple;
    // The callback holds its own copies and a share of the access list, not this or options, so
    // neither has to outlive the dialog for its sake.
    host_->dialogs().open(options, [access = access_, multiple, resolver = call.resolver](auto paths) {
      if (!paths || paths->empty()) return resolver.resolve(nullptr);
      // Granted before the page learns the paths, so that a read sent straight after the answer is
      // not refused.
      for (const auto& p : *paths) access->allow_read(p);
      if (multiple) return resolver.resolve(*paths);
      resolver.resolve(paths->front());
    });
  }

  void save(fw::Invoke& call) {
    fw::Args args(call);
    fw::SaveDialogOptions options;
    if (!args.get_optional("filters", options.filters) || !args.get_optional("defaultPath", options.default_path) ||
        !args.get_optional("title", options.title)) {
      return call.resolver.reject(args.error());
    }
    std::vector<std::string> extensions;
    // Order matters, since the first extension is the default: filters {png, jpg} and {gif} give
    // png, jpg, gif, and a typed "cat" becomes "cat.png".
    for (const auto& f : options.filters) extensions.insert(extensions.end(), f.extensions.begin(), f.extensions.end());
    host_->dialogs().save(
        options, [extensions](const std::string& typed) { return with_extension(typed, extensions); },
        [access = access_, resolver = call.resolver](std::optional<std::string> path) {
          if (!path) return resolver.resolve(nullptr);
          access->allow_write(*path);
          resolver.resolve(*path);
        });
  }

  std::shared_ptr<FileAccess> access_;
  fw::Host* host_ = nullptr;
};

}  // namespace

std::unique_ptr<fw::Plugin> make_dialog_plugin(std::shared_ptr<FileAccess> access) {
  return std::make_unique<DialogPlugin>(std::move(access));
}

}  // namespace zunta::plugins
