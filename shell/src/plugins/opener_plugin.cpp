#include "plugins/opener_plugin.hpp"

#include <string>

#include "framework/app.hpp"
#include "framework/args.hpp"
#include "plugins/opener_scope.hpp"

namespace zunta::plugins {

namespace {

// Primary-button clicks without Meta or Alt on a link with target _blank (or any link with Ctrl
// or Shift) to http(s), mailto or tel addresses open in the system instead. A click whose default
// the page already prevented (it opens the link itself) is left alone.
constexpr const char* kLinkInterception = R"JS((() => {
  const endpoint = "ipc://localhost/" + encodeURIComponent("plugin:opener|open_url");
  addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!link || (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey)) return;
    let url;
    try { url = new URL(link.href, location.href); } catch { return; }
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    event.preventDefault();
    fetch(endpoint, { method: "POST", headers: { "Content-Type": "application/json" },
                      body: JSON.stringify({ url: url.href }) }).catch(() => {});
  });
})();)JS";

class OpenerPlugin final : public fw::Plugin {
 public:
  std::string name() const override { return "opener"; }
  fw::MaybeError initialize(fw::App& app) override {
    host_ = &app.host();
    host_->add_page_script(kLinkInterception);
    return std::nullopt;
  }

  bool handle(std::string_view command, fw::Invoke& call) override {
    if (command != "open_url") return false;
    fw::Args args(call);
    std::string url;
    if (!args.get("url", url)) return call.resolver.reject(args.error()), true;
    if (!call.grant || !url_in_scope(call.grant->allowed_urls, url)) {
      return call.resolver.reject("Not allowed to open url " + url), true;
    }
    if (auto error = host_->url_opener().open(url)) return call.resolver.reject(*error), true;
    call.resolver.resolve(nullptr);
    return true;
  }

 private:
  fw::Host* host_ = nullptr;
};

}  // namespace

std::unique_ptr<fw::Plugin> make_opener_plugin() { return std::make_unique<OpenerPlugin>(); }

}  // namespace zunta::plugins
