// A file dropped outside a drop zone would make the webview open it as a page, leaving the
// application. Drop zones handle their own drags first (they cancel drag-over and stop the drop).
import { carriesFiles } from "../platform/fileBridge";

export function installFileDropGuard(target: Window): void {
  target.addEventListener("dragover", (event) => {
    if (!carriesFiles(event) || event.defaultPrevented) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = "none";
  });
  target.addEventListener("drop", (event) => {
    if (carriesFiles(event)) event.preventDefault();
  });
}
