/*
 * Runs the application's windows on GTK and WebKit and connects their pages to the framework.
 * Pages load from the application scheme through the asset service, and commands arrive as POST
 * requests on the ipc scheme, whose bodies are read on the blocking pool before the call is routed
 * on the main thread. Answers and channel messages may come from any thread and return to the main
 * thread through the host's post(). Create the event loop before any window, then call run(),
 * which ends the process when the last window has gone.
 */
#include "host/gtk/gtk_host.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <boost/asio/post.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "framework/assets.hpp"
#include "framework/runtime.hpp"
#include "framework/text.hpp"
#include "host/gtk/gtk_dialogs.hpp"

namespace zunta::host {

namespace {

constexpr const char* kAppScheme = "zunta";
constexpr const char* kIpcScheme = "ipc";
// Serves both as the origin that pages may navigate within and as the allowed origin on command
// answers, so it must keep the same scheme as kAppScheme.
constexpr const char* kAppOrigin = "zunta://localhost";

// Sets the desktop flag. Runs before any page script, in the application's origin only.
constexpr const char* kDesktopFlagScript =
    "Object.defineProperty(window, '__ZUNTA_DESKTOP__', {"
    "value: Object.freeze({ ipc: 'ipc://localhost/' }), writable: false, configurable: false });";

// Channel delivery: data arrives as arguments, never spliced into the source.
constexpr const char* kDeliverBody =
    "const f = globalThis.__zuntaIpcDeliver;"
    "return typeof f === 'function' ? f(id, seq, message) : false;";

// scheme://host[:port] of an address; "" when it has none. A blob: address has its creator's origin.
std::string origin_of(std::string_view uri) {
  if (uri.starts_with("blob:")) uri.remove_prefix(5);
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return {};
  const auto host_end = uri.find_first_of("/?#", scheme_end + 3);
  return std::string(uri.substr(0, host_end));
}

// Finishes the request with `body`, handed to the engine without a copy (answers can be large).
// `status` 0 keeps the engine's default; `type` may be empty; `headers` is taken over.
void finish_with_body(WebKitURISchemeRequest* request, std::string body, guint status, const std::string& type,
                      SoupMessageHeaders* headers) {
  // Read before the move below empties `body`.
  const std::size_t size = body.size();
  // The bytes point into this heap string, so it must live until the engine drops its last
  // reference to them; the free function then deletes it.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), size,
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  if (status != 0) webkit_uri_scheme_response_set_status(reply, status, nullptr);
  if (!type.empty()) webkit_uri_scheme_response_set_content_type(reply, type.c_str());
  webkit_uri_scheme_response_set_http_headers(reply, headers);
  webkit_uri_scheme_request_finish_with_response(request, reply);
  // The reply holds the stream and the stream holds the bytes, so these calls release only our own
  // references, even while the engine is still reading.
  g_object_unref(reply);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// A command bridge answer: its status and type, and the allowed origin on every answer.
void finish_request(WebKitURISchemeRequest* request, fw::Response response) {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!response.content_type.empty()) {
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  }
  // The page's origin uses another scheme than the ipc address, so without this header the engine
  // would keep the answer from the page.
  soup_message_headers_replace(headers, "Access-Control-Allow-Origin", kAppOrigin);
  // An answer belongs to one call and must not be served again from a cache.
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  finish_with_body(request, std::move(response.body), static_cast<guint>(response.status), response.content_type,
                   headers);
}

// One window's state, shared by the host and by the channel targets handed to commands. The
// widgets are touched on the main thread only; `alive` is atomic because channel targets read it
// from other threads. Once it is false, `window` and `view` must not be used.
struct WindowRecord {
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  std::atomic<bool> alive{true};
  bool close_requested = false;  // the page agreed to close; we are unloading it
};

// Declared early because the two classes below point to the host; their methods that call it are
// defined after it.
class GtkHost;

// Answers one command request. It keeps the request referenced for as long as a command holds the
// reply, and may be used and dropped on any thread because both actions are posted to the main
// thread.
class GtkReply final : public fw::ReplySink {
 public:
  GtkReply(GtkHost* host, WebKitURISchemeRequest* request) : host_(host), request_(request) {
    g_object_ref(request_);
  }
  ~GtkReply() override;
  void send(fw::Response response) override;

 private:
  GtkHost* host_;
  WebKitURISchemeRequest* request_;
  // Lets only the first answer through, even when two threads send at once.
  std::atomic<bool> sent_{false};
};

// Sends channel messages to one page. It shares the window's record, so a command may keep it
// after the window has closed; posting then returns false.
class GtkWebview final : public fw::ChannelTarget {
 public:
  GtkWebview(GtkHost* host, std::shared_ptr<WindowRecord> record)
      : host_(host), record_(std::move(record)) {}
  bool post(std::uint32_t channel_id, std::uint64_t seq, std::string json_text) override;

 private:
  GtkHost* host_;
  std::shared_ptr<WindowRecord> record_;
};

class GtkHost final : public fw::Host {
 public:
  // Dialogs and address opener given in the options are used as they are; the GTK and system ones
  // are made only where none was given.
  explicit GtkHost(GtkHostOptions options) : options_(std::move(options)) {
    dialogs_ = options_.dialogs;
    if (!dialogs_) {
      dialogs_ = make_gtk_dialogs([this]() -> GtkWindow* {
        return windows_.empty() ? nullptr : GTK_WINDOW(windows_.front()->window);
      });
    }
    url_opener_ = options_.url_opener;
    if (!url_opener_) url_opener_ = make_system_url_opener();
  }

  std::string app_origin() const override { return kAppOrigin; }

  fw::MaybeError create_event_loop() override {
    // On Linux a thread's id equals the process id only on the main thread.
    if (getpid() != static_cast<pid_t>(syscall(SYS_gettid))) {
      return "the event loop must be created on the main thread";
    }
    // Unlike gtk_init, this reports a missing display instead of ending the program.
    if (!gtk_init_check(nullptr, nullptr)) return "cannot open a display for the main window";
    data_manager_ = webkit_website_data_manager_new(
        "base-data-directory", options_.data_dir.c_str(), "base-cache-directory",
        options_.cache_dir.c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(data_manager_);
    // Both schemes must be known to the context before a window loads its first page. The host is
    // passed as a plain pointer, so it has to outlive the context.
    webkit_web_context_register_uri_scheme(web_context_, kAppScheme, &GtkHost::on_app_request, this, nullptr);
    webkit_web_context_register_uri_scheme(web_context_, kIpcScheme, &GtkHost::on_ipc_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    for (const char* scheme : {kAppScheme, kIpcScheme}) {
      // Secure keeps the pages from being treated as insecure content; CORS-enabled lets a page on
      // one scheme send requests to the other.
      webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    return std::nullopt;
  }

  // The service is not owned and must outlive the host's use of it; while none is set, each page
  // request is answered as not found.
  void set_asset_service(const fw::AssetService* assets) override { assets_ = assets; }
  void set_ipc_handler(std::function<void(fw::IpcCall)> on_call) override { on_call_ = std::move(on_call); }

  fw::MaybeError create_window(const fw::WindowSpec& spec) override {
    if (!web_context_) return "the event loop does not exist yet";
    auto record = std::make_shared<WindowRecord>();
    record->label = spec.label;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
    GdkGeometry hints{};
    hints.min_width = spec.min_width;
    hints.min_height = spec.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    set_icon(window);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string allow = std::string(kAppOrigin) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    // The desktop flag goes in first, so the page scripts added after it can already read it.
    add_script(content, kDesktopFlagScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list);
    for (const auto& script : page_scripts_) {
      add_script(content, script.c_str(), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list);
    }
    for (const auto& script : options_.test_scripts) {
      add_script(content, script.c_str(), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, allow_list);
    }
    // The message handler exists only when a test callback is set, so on_test_message can call
    // that callback without checking it.
    if (options_.on_test_message) {
      webkit_user_content_manager_register_script_message_handler(content, "zuntaTest");
      g_signal_connect(content, "script-message-received::zuntaTest", G_CALLBACK(&GtkHost::on_test_message), this);
    }

    // The context and the content manager can be given to a web view only at construction, hence
    // g_object_new with both properties.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                              "user-content-manager", content, nullptr));
    record->window = window;
    record->view = view;
    record->content = content;  // owned by the record for the window's life
    // Listed before the page loads, so that its first command finds the record. Records are never
    // removed from this list, which keeps the plain record pointers given to the signals below
    // valid.
    windows_.push_back(record);

    g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkHost::on_decide_policy), record.get());
    g_signal_connect(view, "create", G_CALLBACK(&GtkHost::on_create), nullptr);
    g_signal_connect(view, "close", G_CALLBACK(&GtkHost::on_page_close), record.get());
    g_signal_connect(view, "load-changed", G_CALLBACK(&GtkHost::on_load_changed), this);
    g_signal_connect(window, "delete-event", G_CALLBACK(&GtkHost::on_delete), record.get());
    g_signal_connect(window, "destroy", G_CALLBACK(&GtkHost::on_destroy), this);

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    // Loaded last, with the signals connected, so the first navigation already passes through
    // on_decide_policy.
    const std::string url = std::string(kAppOrigin) + "/" + spec.url;
    webkit_web_view_load_uri(view, url.c_str());
    return std::nullopt;
  }

  void add_page_script(const std::string& source) override {
    // Kept for windows created later and added to the existing ones too. It is injected at
    // document start, so a page that is already loaded gets it at its next load.
    page_scripts_.push_back(source);
    const std::string allow = std::string(kAppOrigin) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    for (const auto& r : windows_) {
      if (r->content) add_script(r->content, source.c_str(), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list);
    }
  }

  fw::DialogBackend& dialogs() override { return *dialogs_; }
  fw::UrlOpener& url_opener() override { return *url_opener_; }

  void post(std::function<void()> fn) override {
    // Can be called from any thread: GLib queues the source and the main loop runs it. The
    // function is boxed because the C callback carries only a pointer, and the destroy
    // notification frees the box. std::function needs a copyable callable, so captures must be
    // copyable even though they are moved here.
    auto* boxed = new std::function<void()>(std::move(fn));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  // True means that closing has been asked for, not that the window is gone: the page may still
  // refuse. `then` waits for the end of the main loop, so it does not run while another window
  // stays open. A repeated call replaces `then` without restarting a close that the page has
  // already agreed to.
  bool close_window(const std::string& label, std::function<void()> then) override {
    for (const auto& r : windows_) {
      if (r->label != label || !r->alive) continue;
      after_exit_ = std::move(then);
      // The close button's path: the page's unload turn, then the window goes.
      if (!r->close_requested) webkit_web_view_try_close(r->view);
      return true;
    }
    return false;
  }

  [[noreturn]] void run(std::function<void()> on_ready) override {
    on_ready_ = std::move(on_ready);
    // Runs once, inside the running loop; the high priority puts it ahead of functions queued with
    // post().
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<GtkHost*>(data);
          if (self->on_ready_) self->on_ready_();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    // Returns after on_destroy has seen the last window go.
    gtk_main();
    // Comes before after_exit_, so web storage has been released before a follow-up such as a
    // restart begins.
    shut_down();
    // _Exit flushes no streams and runs no destructors. The output is therefore flushed by hand,
    // and worker threads that are still busy cannot meet half-destroyed objects.
    std::fflush(stdout);
    std::fflush(stderr);
    if (after_exit_) after_exit_();
    std::_Exit(0);
  }

  // Main thread only, as the list has no lock. Gives nullptr for a view that this host did not
  // create.
  std::shared_ptr<WindowRecord> record_for(WebKitWebView* view) const {
    for (const auto& r : windows_) {
      if (r->view == view) return r;
    }
    return nullptr;
  }

 private:
  void add_script(WebKitUserContentManager* content, const char* source,
                  WebKitUserScriptInjectionTime when, const char* const* allow_list) {
    // Injected into the top frame only, and only for addresses on the allow list, so embedded
    // frames do not receive it. The script copies its source and list, which is why callers may
    // pass temporaries.
    WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      when, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  void set_icon(GtkWidget* window) {
    const fw::Icon& icon = options_.icon;
    // RGBA takes four bytes a pixel: a 32 by 32 icon needs exactly 32 * 32 * 4 = 4096 bytes. An
    // empty icon or one of another size leaves the window without its own icon.
    if (icon.width <= 0 || icon.rgba.size() != static_cast<std::size_t>(icon.width * icon.height * 4)) return;
    // The pixbuf points into the options' bytes without copying them, so that buffer must stay
    // unchanged while a window uses the icon.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                 icon.height, icon.width * 4, nullptr, nullptr);
    gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
    g_object_unref(pixbuf);
  }

  // Lets the web engine end its processes cleanly so web storage reaches the disk.
  void shut_down() {
    if (web_context_) g_object_unref(web_context_);
    if (data_manager_) g_object_unref(data_manager_);
    web_context_ = nullptr;
    data_manager_ = nullptr;
    // Handles the events that the release has queued, without blocking: it stops as soon as
    // nothing is ready and after 50 rounds at most, so exit cannot hang here.
    for (int i = 0; i < 50 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
  }

  static void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkHost*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<fw::Asset> asset;
    // A request without a path is looked up as "/".
    if (self->assets_) asset = self->assets_->get(path ? path : "/");
    if (!asset) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    const std::string type(asset->content_type);
    // The charset goes into the header only, while the response's own type stays bare: a text type
    // such as "text/html" is sent as "text/html; charset=utf-8" in the header.
    const std::string header = fw::is_text_type(type) ? type + "; charset=utf-8" : type;
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // WebAssembly streaming compilation reads the type from the headers, not the response's type.
    soup_message_headers_replace(headers, "Content-Type", header.c_str());
    finish_with_body(request, std::move(asset->bytes), 0, type, headers);
  }

  static void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkHost*>(data);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const std::string_view verb = method ? method : "";
    // The engine's preflight question before a cross-origin POST: it carries no command, so it is
    // answered here with an empty 204 and never reaches the handler.
    if (verb == "OPTIONS") {
      finish_request(request, fw::Response{204, "", ""});  // the allowed origin goes on every answer
      return;
    }
    // From here on answers go through this object, which can travel with the call to other
    // threads.
    auto reply = std::make_shared<GtkReply>(self, request);
    if (verb != "POST") {
      reply->send(fw::error_response("commands are sent with POST"));
      return;
    }
    fw::IpcCall call;
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    // For a view without a record the label stays empty and there is no channel target, but the
    // call still goes on to the handler.
    if (auto record = self->record_for(view)) {
      call.window_label = record->label;
      call.webview = std::make_shared<GtkWebview>(self, record);
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::string_view command = path ? path : "";
    // The command is the path without its first slash, then decoded: "/plugin%3Aresources%7Cclose"
    // becomes "plugin:resources|close".
    if (command.starts_with('/')) command.remove_prefix(1);
    call.command = fw::percent_decode(command);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
      if (const char* origin = soup_message_headers_get_one(headers, "Origin")) call.origin = origin;
      if (const char* type = soup_message_headers_get_one(headers, "Content-Type")) call.content_type = type;
      soup_message_headers_foreach(
          headers,
          [](const char* name, const char* value, gpointer out) {
            static_cast<fw::Headers*>(out)->add(name, value);
          },
          &call.headers);
    }
    call.reply = reply;

    // This reference is ours, so the pool task must release it once the body has been read.
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (!body) {
      self->dispatch(std::move(call));
      return;
    }
    // Bodies can be large drawings: read them on the blocking pool, so the window and other calls
    // go on meanwhile, then route the call on the main thread. The read waits on nothing in that
    // pool and nothing there waits on a read, so they cannot hold each other up.
    boost::asio::post(fw::runtime().blocking_executor(), [self, call = std::move(call), body]() mutable {
      std::string error = read_body(body, call.body);
      g_object_unref(body);
      // Returns to the main thread because dispatch() reads on_call_ without a lock. A failed read
      // is answered with an error and the command is not run.
      self->post([self, call = std::move(call), error = std::move(error)]() mutable {
        if (!error.empty()) {
          call.reply->send(fw::error_response("could not read the request body: " + error));
        } else {
          self->dispatch(std::move(call));
        }
      });
    });
  }

  // Reads the whole stream; "" on success, else the reason.
  static std::string read_body(GInputStream* stream, fw::Bytes& out) {
    // One buffer of 65536 bytes, used again for each read. A read may return less than that, so
    // the loop ends only at 0, the end of the stream, or at a negative result.
    std::uint8_t chunk[1 << 16];
    std::string error;
    for (;;) {
      GError* failure = nullptr;
      const gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, &failure);
      if (n < 0) {
        error = failure ? failure->message : "read failed";
        if (failure) g_error_free(failure);
        // A partly read body is dropped, so it cannot be taken for a whole one.
        out.clear();
        break;
      }
      if (n == 0) break;
      out.insert(out.end(), chunk, chunk + n);
    }
    g_input_stream_close(stream, nullptr, nullptr);
    return error;
  }

  // Runs on the main thread. A call that arrives before a handler is set gets an error answer, so
  // the page is not left waiting.
  void dispatch(fw::IpcCall call) {
    if (on_call_) {
      on_call_(std::move(call));
    } else {
      call.reply->send(fw::error_response("the application is not ready"));
    }
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    // Returning TRUE tells WebKit that the decision has been made here; FALSE leaves the remaining
    // types to its default handling.
    auto* record = static_cast<WindowRecord*>(data);
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string_view address = uri ? uri : "";
        // Once closing has begun only the unload step (about:blank) may load; before that, the
        // application's own pages and about:srcdoc frames.
        const bool allowed = record->close_requested
                                 ? address == "about:blank"
                                 : origin_of(address) == kAppOrigin || address == "about:blank" ||
                                       address == "about:srcdoc";
        if (allowed) {
          webkit_policy_decision_use(decision);
        } else {
          webkit_policy_decision_ignore(decision);
        }
        return TRUE;
      }
      // Refused outright, so links and scripts cannot open further windows.
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
      default:
        return FALSE;
    }
  }

  // Null tells WebKit that no view was made for the page's request.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  // Window close button: give the page its beforeunload turn first.
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    // Once the page has agreed, further clicks do nothing, since the unload is already under way.
    if (!record->close_requested) webkit_web_view_try_close(record->view);
    // TRUE stops GTK from destroying the window at once; on_load_changed destroys it after the
    // unload.
    return TRUE;
  }

  // The page agreed to close: unload it (pagehide, unload, pending writes) before the window goes.
  static void on_page_close(WebKitWebView* view, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    if (record->close_requested) return;
    // Must be set before the load below: on_decide_policy then refuses everything but about:blank,
    // and on_load_changed knows that this load ends the window.
    record->close_requested = true;
    webkit_web_view_load_uri(view, "about:blank");
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkHost*>(data);
    // Both the flag and the address are checked below, because a page that was still loading when
    // the close began can also report a finished load.
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto record = self->record_for(view);
    if (!record || !record->close_requested) return;
    const char* uri = webkit_web_view_get_uri(view);
    // Destroying the window triggers on_destroy, which ends the main loop if no other window is
    // left.
    if (uri && std::string_view(uri) == "about:blank") gtk_widget_destroy(record->window);
  }

  static void on_destroy(GtkWidget* window, gpointer data) {
    auto* self = static_cast<GtkHost*>(data);
    bool any_left = false;
    for (const auto& r : self->windows_) {
      // Turns away later channel messages. The loop goes on to look at the other records, so with
      // two windows open the first to close leaves the main loop running.
      if (r->window == window) r->alive = false;
      any_left = any_left || r->alive;
    }
    if (!any_left) gtk_main_quit();
  }

  static void on_test_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<GtkHost*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // The text is ours to free; a value without a JSON form gives null and is reported as "null".
    char* json = jsc_value_to_json(value, 0);
    self->options_.on_test_message(json ? json : "null");
    g_free(json);
  }

  // Holds the icon's bytes, which the window icons keep pointing to.
  GtkHostOptions options_;
  const fw::AssetService* assets_ = nullptr;
  std::function<void(fw::IpcCall)> on_call_;
  std::function<void()> on_ready_;
  std::function<void()> after_exit_;  // set by close_window: runs once the loop has ended
  WebKitWebsiteDataManager* data_manager_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  // Main thread only. Closed windows stay listed with `alive` false, because signal handlers hold
  // plain pointers to the records.
  std::vector<std::shared_ptr<WindowRecord>> windows_;
  std::vector<std::string> page_scripts_;
  std::shared_ptr<fw::DialogBackend> dialogs_;
  std::shared_ptr<fw::UrlOpener> url_opener_;
};

GtkReply::~GtkReply() {
  // The request may only be released on the main thread.
  WebKitURISchemeRequest* request = request_;
  // Captures the request, not `this`, since the reply no longer exists when the function runs.
  host_->post([request] { g_object_unref(request); });
}

void GtkReply::send(fw::Response response) {
  // exchange returns the earlier value, so the first caller sees false and continues, while later
  // answers are dropped without a word.
  if (sent_.exchange(true)) return;
  WebKitURISchemeRequest* request = request_;
  // The posted function gets a reference of its own and so does not depend on how long the reply
  // lives.
  g_object_ref(request);
  host_->post([request, response = std::move(response)]() mutable {
    finish_request(request, std::move(response));
    g_object_unref(request);
  });
}

bool GtkWebview::post(std::uint32_t channel_id, std::uint64_t seq, std::string json_text) {
  // An early answer for the calling thread. True below means that the message was queued, not that
  // the page received it.
  if (!record_->alive) return false;
  host_->post([record = record_, channel_id, seq, text = std::move(json_text)] {
    // Checked again because the window may have been destroyed between queuing and running; its
    // view would then be invalid.
    if (!record->alive) return;
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&args, "{sv}", "id", g_variant_new_double(channel_id));
    // Passed as a double, the form of a JavaScript number, which is exact for whole numbers up to
    // 2^53.
    g_variant_builder_add(&args, "{sv}", "seq", g_variant_new_double(static_cast<double>(seq)));
    // The message reaches the page's function as JSON text, not as a parsed value.
    g_variant_builder_add(&args, "{sv}", "message", g_variant_new_string(text.c_str()));
    // No completion callback is given, so the script's result is ignored: if the page has not
    // defined its deliver function yet, the message is lost without an error here.
    webkit_web_view_call_async_javascript_function(record->view, kDeliverBody, -1, g_variant_builder_end(&args),
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
  });
  return true;
}

}  // namespace

// Only builds the object; GTK is not started until create_event_loop().
std::unique_ptr<fw::Host> make_gtk_host(GtkHostOptions options) {
  return std::make_unique<GtkHost>(std::move(options));
}

}  // namespace zunta::host
