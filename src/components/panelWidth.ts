// A side panel's width set by a handle on its inner edge: kept in local storage under the panel's
// key, within its bounds, its default when the stored value is missing or out of range. The
// properties panel and the library sidebar both use it.
import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import { pageLocalStorage } from "../platform/pageValues";

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;

export interface PanelWidthSpec {
  key: string;
  min: number;
  max: number;
  fallback: number;
  /** The edge the handle sits on: "start" (left, the panel grows leftwards) or "end" (right). */
  handle: "start" | "end";
}

export interface PanelWidth extends PanelWidthSpec {
  clamp(width: number): number;
  read(storage?: Storage | null): number;
  store(width: number, storage?: Storage | null): void;
  /** The width while the handle is dragged from `startX` to `currentX`. */
  dragged(startWidth: number, startX: number, currentX: number): number;
}

export function createPanelWidth(spec: PanelWidthSpec): PanelWidth {
  const clamp = (width: number) => Math.min(spec.max, Math.max(spec.min, width));
  return {
    ...spec,
    clamp,
    read(storage = pageLocalStorage()) {
      let stored: string | null = null;
      try {
        stored = storage?.getItem(spec.key) ?? null;
      } catch {
        return spec.fallback;
      }
      if (stored === null || stored.trim() === "") return spec.fallback;
      const width = Number(stored);
      return Number.isFinite(width) && width >= spec.min && width <= spec.max ? width : spec.fallback;
    },
    store(width, storage = pageLocalStorage()) {
      try {
        storage?.setItem(spec.key, String(clamp(width)));
      } catch {
        // The width then lasts while the page is open.
      }
    },
    dragged(startWidth, startX, currentX) {
      const moved = currentX - startX;
      return clamp(spec.handle === "start" ? startWidth - moved : startWidth + moved);
    },
  };
}

/** The panel's width and the handle's mouse-down: dragging sets it, releasing stores it. */
export function usePanelWidth(panel: PanelWidth): { width: number; startResize(event: ReactMouseEvent): void } {
  const [width, setWidth] = useState(() => panel.read());
  const drag = useRef<{ startWidth: number; startX: number; width: number } | null>(null);
  const stopDrag = useRef<() => void>(() => {});
  useEffect(() => () => stopDrag.current(), []);

  const startResize = (event: ReactMouseEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    drag.current = { startWidth: width, startX: event.clientX, width };
    const move = (moved: MouseEvent) => {
      if (!drag.current) return;
      drag.current.width = panel.dragged(drag.current.startWidth, drag.current.startX, moved.clientX);
      setWidth(drag.current.width);
    };
    const release = () => {
      stopDrag.current();
      if (!drag.current) return;
      panel.store(drag.current.width);
      drag.current = null;
    };
    stopDrag.current = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", release);
      stopDrag.current = () => {};
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", release);
  };
  return { width, startResize };
}
