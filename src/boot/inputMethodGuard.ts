// While an input method composes a character (Japanese, Chinese, Korean…), its key events belong to
// the composition: no shortcut may act on them.

/** The legacy key code browsers report while an input method processes a key. */
const IME_PROCESSING = 229;

export function isComposing(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === IME_PROCESSING;
}

function stopComposition(event: Event): void {
  if (isComposing(event as KeyboardEvent)) event.stopImmediatePropagation();
}

/** Capture listeners on the window run before any other, so nothing else sees these events. */
export function installInputMethodGuard(target: EventTarget): void {
  target.addEventListener("keydown", stopComposition, true);
  target.addEventListener("keyup", stopComposition, true);
}
