// What keeps a first-use guide away: an open dialog, a full-window overlay, or on a phone-sized
// screen another element lifted from the bottom (marked with the attribute below by its view).
import { isPhoneScreen } from "../useMediaQuery";

/** Marks an element that floats over the bottom of the screen on phones (bottom panels, job indicators). */
export const LIFTED_ATTRIBUTE = "data-help-lifted";
/** The help's own panels, which never count as what they wait for. */
export const HELP_OWN_ATTRIBUTE = "data-help-own";

const DIALOGS = '[role="dialog"], [role="alertdialog"], [aria-modal="true"]';

function isShown(element: Element): boolean {
  if (element.closest(`[${HELP_OWN_ATTRIBUTE}]`)) return false;
  if (element.closest("[hidden], [inert]")) return false;
  if (typeof window.getComputedStyle !== "function") return true;
  const style = window.getComputedStyle(element);
  return style.display !== "none" && style.visibility !== "hidden";
}

// A fixed element that covers the window and takes pointer events works as a modal even without a
// role; one at the centre of the window is enough to find it.
function fullWindowOverlay(): boolean {
  if (typeof document.elementsFromPoint !== "function") return false;
  const width = window.innerWidth;
  const height = window.innerHeight;
  for (const element of document.elementsFromPoint(width / 2, height / 2)) {
    if (element.closest(`[${HELP_OWN_ATTRIBUTE}]`)) continue;
    const style = window.getComputedStyle(element);
    if (style.position !== "fixed" || style.pointerEvents === "none") continue;
    const box = element.getBoundingClientRect();
    if (box.left <= 0 && box.top <= 0 && box.right >= width && box.bottom >= height) return true;
  }
  return false;
}

export function dialogOpen(): boolean {
  for (const element of document.querySelectorAll(DIALOGS)) if (isShown(element)) return true;
  return fullWindowOverlay();
}

export function liftedElementShown(): boolean {
  if (!isPhoneScreen()) return false;
  for (const element of document.querySelectorAll(`[${LIFTED_ATTRIBUTE}]`)) if (isShown(element)) return true;
  return false;
}

/** Whether a guide must wait before it shows. */
export function guideMustWait(): boolean {
  return dialogOpen() || liftedElementShown();
}
