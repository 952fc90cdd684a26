// DOM helpers of the zoomable canvases' pointer logic.

/** The nearest element from `target` up to `root` (included) that carries a `data-role`. */
export function nearestRole(target: EventTarget | null, root: Element | null): Element | null {
  for (let node = target instanceof Element ? target : null; node; node = node.parentElement) {
    if (node.hasAttribute("data-role")) return node;
    if (node === root) return null;
  }
  return null;
}
