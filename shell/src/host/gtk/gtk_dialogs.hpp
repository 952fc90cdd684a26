#pragma once
// GTK file choosers and the GIO address opener behind the framework's interfaces.
#include <functional>
#include <memory>

#include "framework/host.hpp"

typedef struct _GtkWindow GtkWindow;

namespace zunta::host {

// `parent` gives the window the dialogs belong to (may answer null).
std::unique_ptr<fw::DialogBackend> make_gtk_dialogs(std::function<GtkWindow*()> parent);
std::unique_ptr<fw::UrlOpener> make_system_url_opener();

}  // namespace zunta::host
