/*
 * Shows GTK file choosers and hands web addresses to the desktop's default program. Opening a
 * chooser returns at once: the caller's callbacks travel in a heap-allocated request, and the
 * "response" handler later takes that request, destroys the dialog and reports the result.
 * Cancelling or closing a chooser reports nullopt. Saving has one more step, in which the typed
 * name is turned into the final one and checked against existing files while the chooser stays
 * open. Like all GTK code, this belongs on the main thread.
 */
#include "host/gtk/gtk_dialogs.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <string>
#include <utility>

namespace zunta::host {

namespace {

// GTK's own translations of its dialog texts, so the dialogs speak the desktop's language.
const char* gtk_text(const char* text) { return g_dgettext("gtk30", text); }

// Adds one selectable filter for each entry. An entry without extensions is skipped, since a
// filter with no pattern would match no file.
void add_filters(GtkFileChooser* chooser, const std::vector<fw::FileFilter>& filters) {
  for (const auto& f : filters) {
    if (f.extensions.empty()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      // Extensions match without regard to case.
      std::string pattern = "*.";
      // GTK patterns are case-sensitive globs, so each letter becomes a two-letter set: "dwg"
      // gives "*.[dD][wW][gG]" and "7z" gives "*.7[zZ]".
      for (const char c : ext) {
        if (g_ascii_isalpha(c)) {
          pattern += '[';
          pattern += g_ascii_tolower(c);
          pattern += g_ascii_toupper(c);
          pattern += ']';
        } else {
          pattern += c;
        }
      }
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    // The chooser takes over the filter's floating reference, so there is nothing to release here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// Splits the path into folder and name: "/home/u/plan.dwg" starts in "/home/u" and, when saving,
// proposes "plan.dwg". A relative path sets no folder, and when opening the name part is not used.
void set_default_path(GtkFileChooser* chooser, const std::string& path, bool save) {
  if (path.empty()) return;
  gchar* base = g_path_get_basename(path.c_str());
  if (g_path_is_absolute(path.c_str())) {
    gchar* dir = g_path_get_dirname(path.c_str());
    gtk_file_chooser_set_current_folder(chooser, dir);
    g_free(dir);
  }
  if (save) gtk_file_chooser_set_current_name(chooser, base);
  g_free(base);
}

// Follows symbolic links and counts any kind of entry, a directory included.
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Owned by the dialog's response handler once the signal is connected.
struct OpenRequest {
  std::function<void(std::optional<std::vector<std::string>>)> done;
};

// Stays allocated across several responses, because a refused replacement returns the user to the
// same chooser.
struct SaveRequest {
  std::function<std::string(const std::string&)> finalize;
  std::function<void(std::optional<std::string>)> done;
};

// Takes ownership of the request, so it is freed on each path out. The list is engaged only on
// acceptance, which lets the caller tell a cancelled dialog from a chosen one.
void on_open_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenRequest> request(static_cast<OpenRequest*>(data));
  std::optional<std::vector<std::string>> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    paths.emplace();
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f; f = f->next) {
      // GTK hands over both the list and the strings in it: each string is copied and freed here,
      // the list itself after the loop.
      paths->emplace_back(static_cast<char*>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
  }
  // The dialog goes before the callback runs, so the callback may open another one without the old
  // chooser still on screen.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  request->done(std::move(paths));
}

// Asks, over the still-open chooser, whether to replace `path`.
bool confirm_replace(GtkWindow* over, const std::string& path) {
  gchar* name = g_path_get_basename(path.c_str());
  GtkWidget* ask = gtk_message_dialog_new(over, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                          gtk_text("A file named “%s” already exists.  Do you want to replace it?"),
                                          name);
  // The message has already been formatted with the name, so it can be freed.
  g_free(name);
  gtk_dialog_add_buttons(GTK_DIALOG(ask), gtk_text("_Cancel"), GTK_RESPONSE_CANCEL, gtk_text("_Replace"),
                         GTK_RESPONSE_ACCEPT, nullptr);
  // Cancel is the default, so pressing Enter does not replace a file by accident; closing the
  // question also counts as no.
  gtk_dialog_set_default_response(GTK_DIALOG(ask), GTK_RESPONSE_CANCEL);
  // Runs a nested main loop until the question is answered, so other main-thread work goes on
  // meanwhile.
  const gint answer = gtk_dialog_run(GTK_DIALOG(ask));
  gtk_widget_destroy(ask);
  return answer == GTK_RESPONSE_ACCEPT;
}

void on_save_response(GtkDialog* dialog, gint response, gpointer data) {
  // Held as a plain pointer at first: the early returns below keep the chooser open, and its next
  // response needs this request again. `finalize` can therefore run more than once for one dialog.
  auto* request = static_cast<SaveRequest*>(data);
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* typed = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (!typed) return;  // nothing chosen yet: keep the dialog open
    const std::string final_path = request->finalize(typed);
    g_free(typed);
    // The confirmation covers the name that will really be written, not the typed one.
    if (exists(final_path) && !confirm_replace(GTK_WINDOW(dialog), final_path)) return;
    path = final_path;
  }
  // From here on the dialog is finished, so the request is owned and freed after the callback.
  std::unique_ptr<SaveRequest> owned(request);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  owned->done(std::move(path));
}

class GtkDialogs final : public fw::DialogBackend {
 public:
  // The parent is asked for at each opening, not stored, because these dialogs may be created
  // before any window exists.
  explicit GtkDialogs(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

  void open(const fw::OpenDialogOptions& options,
            std::function<void(std::optional<std::vector<std::string>>)> done) override {
    const auto action = options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        options.title.empty() ? nullptr : options.title.c_str(), parent_(), action, gtk_text("_Cancel"),
        GTK_RESPONSE_CANCEL, gtk_text("_Open"), GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    // Limits the choice to local files, since the results are returned as file system paths.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, options.filters);
    set_default_path(chooser, options.default_path, false);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // The handler becomes the owner of this request and deletes it after the one response it
    // handles.
    auto* request = new OpenRequest{std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_open_response), request);
    gtk_widget_show(dialog);
  }

  void save(const fw::SaveDialogOptions& options, std::function<std::string(const std::string&)> finalize,
            std::function<void(std::optional<std::string>)> done) override {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        options.title.empty() ? nullptr : options.title.c_str(), parent_(), GTK_FILE_CHOOSER_ACTION_SAVE,
        gtk_text("_Cancel"), GTK_RESPONSE_CANCEL, gtk_text("_Save"), GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // We confirm ourselves, for the final name.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, options.filters);
    set_default_path(chooser, options.default_path, true);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    auto* request = new SaveRequest{std::move(finalize), std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), request);
    gtk_widget_show(dialog);
  }

 private:
  std::function<GtkWindow*()> parent_;
};

class SystemUrlOpener final : public fw::UrlOpener {
 public:
  // Returns nullopt once the default program has been launched, else the reason as text; the
  // message is copied before its GError is freed.
  fw::MaybeError open(const std::string& url) override {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
    std::string message = error ? error->message : "the address could not be opened";
    if (error) g_error_free(error);
    return message;
  }
};

}  // namespace

std::unique_ptr<fw::DialogBackend> make_gtk_dialogs(std::function<GtkWindow*()> parent) {
  return std::make_unique<GtkDialogs>(std::move(parent));
}

std::unique_ptr<fw::UrlOpener> make_system_url_opener() { return std::make_unique<SystemUrlOpener>(); }

}  // namespace zunta::host
