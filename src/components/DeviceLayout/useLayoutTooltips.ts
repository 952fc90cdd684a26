// The page's own tooltips: any element with a title inside the page shows it after 150 ms of mouse
// or pen hover. While shown, the title waits in `data-tooltip` so the browser's own does not
// appear too; it comes back when the tooltip goes.
import { useEffect, type RefObject } from "react";
import { tooltipPosition } from "./deviceLayoutPage";

const DELAY_MS = 150;

export function useLayoutTooltips(root: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const host = root.current;
    if (!host) return undefined;
    let timer = 0;
    let shown: { element: HTMLElement; tip: HTMLDivElement } | null = null;
    const hide = () => {
      window.clearTimeout(timer);
      if (!shown) return;
      const { element, tip } = shown;
      shown = null;
      tip.remove();
      const title = element.getAttribute("data-tooltip");
      element.removeAttribute("data-tooltip");
      if (title !== null && !element.hasAttribute("title")) element.setAttribute("title", title);
    };
    const show = (element: HTMLElement) => {
      const title = element.getAttribute("title");
      if (!title || !element.isConnected) return;
      element.setAttribute("data-tooltip", title);
      element.removeAttribute("title");
      const tip = document.createElement("div");
      tip.className = "layout-tooltip";
      tip.setAttribute("role", "tooltip");
      tip.textContent = title;
      document.body.append(tip);
      const box = element.getBoundingClientRect();
      const at = tooltipPosition({ left: box.left, top: box.top, width: box.width, height: box.height }, { width: tip.offsetWidth, height: tip.offsetHeight }, { width: window.innerWidth, height: window.innerHeight });
      tip.style.left = `${at.left}px`;
      tip.style.top = `${at.top}px`;
      shown = { element, tip };
    };
    const over = (event: PointerEvent) => {
      if (event.pointerType === "touch") return;
      const element = (event.target as Element | null)?.closest?.("[title]");
      if (!(element instanceof HTMLElement) || !host.contains(element) || shown?.element === element) return;
      hide();
      timer = window.setTimeout(() => show(element), DELAY_MS);
    };
    const out = (event: PointerEvent) => {
      const current = shown?.element ?? (event.target as Element | null)?.closest?.("[title]");
      // Entering one of the element's children keeps it.
      if (current && event.relatedTarget instanceof Node && current.contains(event.relatedTarget)) return;
      hide();
    };
    host.addEventListener("pointerover", over);
    host.addEventListener("pointerout", out);
    window.addEventListener("pointerdown", hide, true);
    window.addEventListener("keydown", hide, true);
    window.addEventListener("scroll", hide, true);
    window.addEventListener("blur", hide);
    return () => {
      hide();
      host.removeEventListener("pointerover", over);
      host.removeEventListener("pointerout", out);
      window.removeEventListener("pointerdown", hide, true);
      window.removeEventListener("keydown", hide, true);
      window.removeEventListener("scroll", hide, true);
      window.removeEventListener("blur", hide);
    };
  }, [root]);
}
