#pragma once
// What the framework needs of a windowing host. The GTK/WebKit implementation lives in host/gtk;
// tests use a fake. Nothing here names a toolkit type.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/error.hpp"
#include "framework/invoke.hpp"

namespace zunta::fw {

class AssetService;

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the point
};

struct OpenDialogOptions {
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilter> filters;
  std::string default_path;
  std::string title;
};

struct SaveDialogOptions {
  std::vector<FileFilter> filters;
  std::string default_path;
  std::string title;
};

// Native file dialogs. Calls come on the main thread; `done` is called once, on the main thread,
// with the chosen paths or nullopt when the user cancelled.
class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  virtual void open(const OpenDialogOptions& options,
                    std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
  // `finalize` turns the name the user typed into the path that will be written; the backend asks
  // before that final path is overwritten, while the dialog is still open.
  virtual void save(const SaveDialogOptions& options, std::function<std::string(const std::string&)> finalize,
                    std::function<void(std::optional<std::string>)> done) = 0;
};

// Opens an address with the system's handler, without a shell.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual MaybeError open(const std::string& url) = 0;
};

struct WindowSpec {
  std::string label;
  std::string title;
  std::string url;  // a path of the embedded files, e.g. "index.html"
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// One call as the host received it; the framework checks and routes it.
struct IpcCall {
  std::string window_label;  // from the web view that made the request
  std::string origin;        // from the request's Origin header, set by the web engine
  std::string command;
  std::string content_type;
  Bytes body;
  Headers headers;
  std::shared_ptr<ReplySink> reply;
  std::shared_ptr<ChannelTarget> webview;
};

class Host {
 public:
  virtual ~Host() = default;

  // The application's own origin, e.g. "zunta://localhost".
  virtual std::string app_origin() const = 0;

  // Must run on the process's main thread; refused elsewhere.
  virtual MaybeError create_event_loop() = 0;

  // Serves the application's own origin from `assets`; commands go to `on_call`. Both are called
  // on the main thread. Set before run().
  virtual void set_asset_service(const AssetService* assets) = 0;
  virtual void set_ipc_handler(std::function<void(IpcCall)> on_call) = 0;

  virtual MaybeError create_window(const WindowSpec& spec) = 0;

  // A script run at document start in every page of the application's origin (top frame), for
  // pages loaded from now on.
  virtual void add_page_script(const std::string& source) = 0;

  // The platform's file dialogs and address opener.
  virtual DialogBackend& dialogs() = 0;
  virtual UrlOpener& url_opener() = 0;

  // Runs `fn` on the main thread, soon. Callable from any thread.
  virtual void post(std::function<void()> fn) = 0;

  // Closes the window the way its close button does: the page first gets its unload turn (its
  // pending writes). When that was the last window, `then` runs on the main thread after the loop
  // has ended and the web engine has shut down, in place of the ordinary exit (if it returns, the
  // process ends as usual). False when there is no such window. Main thread only.
  virtual bool close_window(const std::string& label, std::function<void()> then) = 0;

  // Runs the loop; `on_ready` is called once at its first event. When the last window has closed
  // the process ends with code 0. Never returns.
  [[noreturn]] virtual void run(std::function<void()> on_ready) = 0;
};

}  // namespace zunta::fw
