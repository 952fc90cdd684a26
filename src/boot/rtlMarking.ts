// In a right-to-left interface, runs of Latin text (codes, names, numbers) are marked `data-ltr` so
// the stylesheet can lay them out left to right. Only leaf-like text elements are marked: those
// whose descendants are all inline text elements.
export const LTR_MARK = "data-ltr";

const INLINE_TEXT = new Set([
  "SPAN", "B", "I", "EM", "STRONG", "SMALL", "CODE", "KBD", "SAMP", "SUB", "SUP", "MARK", "ABBR", "BDI", "BR", "WBR",
]);

// Drawn or edited content keeps its own direction. Views mark their schematic canvas, printed sheets
// and PDF export host with these attributes.
const EXCLUDED = [
  "svg", "canvas", "script", "style", "input", "textarea", "select", "option",
  "[data-schematic-canvas]", "[data-floor-plan-canvas]", "[data-print-sheet]", "[data-pdf-export-host]",
].join(",");

const LEFT_TO_RIGHT = /[A-Za-z0-9\u00C0-\u024F\u0370-\u03FF\u0400-\u04FF]/;
const RIGHT_TO_LEFT = /[\u0590-\u05FF\u0600-\u06FF\u0700-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;

export function wantsLtrMark(text: string): boolean {
  return LEFT_TO_RIGHT.test(text) && !RIGHT_TO_LEFT.test(text);
}

function mark(element: Element, qualifies: boolean): void {
  if (qualifies && wantsLtrMark(element.textContent ?? "")) {
    if (!element.hasAttribute(LTR_MARK)) element.setAttribute(LTR_MARK, "");
  } else if (element.hasAttribute(LTR_MARK)) {
    element.removeAttribute(LTR_MARK);
  }
}

/**
 * Marks the element and everything below it; answers whether all its descendants are inline text.
 * An excluded root is not walked: nothing below it is ever marked, and a canvas holds thousands.
 */
function scan(element: Element, excluded: boolean): boolean {
  if (excluded || element.matches(EXCLUDED)) {
    if (element.hasAttribute(LTR_MARK)) element.removeAttribute(LTR_MARK);
    return false;
  }
  let inlineOnly = true;
  for (const child of Array.from(element.children)) {
    if (!scan(child, false) || !INLINE_TEXT.has(child.tagName)) inlineOnly = false;
  }
  mark(element, inlineOnly);
  return inlineOnly;
}

function qualifies(element: Element): boolean {
  if (element.closest(EXCLUDED)) return false;
  for (const descendant of Array.from(element.getElementsByTagName("*"))) {
    if (!INLINE_TEXT.has(descendant.tagName)) return false;
  }
  return true;
}

/** Once an ancestor does not qualify, none above it does: they hold the same descendant. */
function refreshAncestors(element: Element, top: Element): void {
  let failed = false;
  for (let node = element.parentElement; node; node = node.parentElement) {
    if (failed) node.removeAttribute(LTR_MARK);
    else {
      const ok = qualifies(node);
      mark(node, ok);
      failed = !ok;
    }
    if (node === top) break;
  }
}

/** Scans the body once, then rescans what changed once per animation frame. */
export function startRtlMarking(body: HTMLElement): () => void {
  scan(body, body.parentElement ? Boolean(body.parentElement.closest(EXCLUDED)) : false);
  const changed = new Set<Element>();
  let frame = 0;
  const rescan = () => {
    frame = 0;
    for (const element of changed) {
      if (!body.contains(element)) continue;
      scan(element, Boolean(element.parentElement?.closest(EXCLUDED)));
      if (element !== body) refreshAncestors(element, body);
    }
    changed.clear();
  };
  const observer = new MutationObserver((records) => {
    for (const record of records) {
      const target = record.target instanceof Element ? record.target : record.target.parentElement;
      if (target) changed.add(target);
    }
    if (changed.size > 0 && frame === 0) frame = requestAnimationFrame(rescan);
  });
  observer.observe(body, { childList: true, characterData: true, subtree: true });
  return () => {
    observer.disconnect();
    if (frame) cancelAnimationFrame(frame);
  };
}
