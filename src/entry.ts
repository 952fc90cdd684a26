// The page's entry module (index.html loads it). The main bundle is imported only after the steps.
import { runDeviceWipe } from "./boot/deviceWipe";
import { installInputMethodGuard } from "./boot/inputMethodGuard";
import { runStartup } from "./boot/startup";
import { loadInterfaceLanguage } from "./i18n";
import { isDesktop, loadBridge } from "./platform/runtimeInfo";
import { openLibraryCache } from "./storage/libraryCache";
// Here rather than in the main bundle, so the page has its theme's colours during the steps.
import "./styles.css";

void runStartup({
  guardInput: () => installInputMethodGuard(window),
  wipeDevice: () => runDeviceWipe(),
  loadLanguage: () => loadInterfaceLanguage(),
  openLibraryCache: () => openLibraryCache(),
  importMain: () =>
    Promise.all([
      import("./main"),
      // The desktop build asks the shell for its version as soon as it renders: fetch the bridge
      // beside the main bundle rather than after it.
      isDesktop() ? loadBridge().catch(() => undefined) : undefined,
    ]),
});
