// The baseline of the start-up benchmark: a bare WebKitGTK window of the same size loading an empty
// page, with the same paint reporter as the program under measurement.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Opens a 1440 by 900 WebKitGTK window, injects the script file named by ZUNTA_TEST_SCRIPT if that
// variable is set, and prints what the page posts back as single tagged lines. main connects
// on_message to the content manager before the view exists, so a message posted by the first page
// load already has a listener. Destroying the window quits the GTK loop, which ends the process.
static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  char* json = jsc_value_to_json(webkit_javascript_result_get_js_value(result), 0);
  std::printf("ZUNTA-TEST %s\n", json ? json : "null");
  // Output to a pipe is block buffered, so without the flush the benchmark reading it would see
  // the line late.
  std::fflush(stdout);
  g_free(json);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (const char* path = std::getenv("ZUNTA_TEST_SCRIPT")) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    WebKitUserScript* script = webkit_user_script_new(text.str().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager keeps its own reference to the script.
    webkit_user_script_unref(script);
  }
  webkit_user_content_manager_register_script_message_handler(content, "zuntaTest");
  g_signal_connect(content, "script-message-received::zuntaTest", G_CALLBACK(on_message), nullptr);

  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title>empty</title>", "http://localhost/");
  gtk_main();
  return 0;
}
