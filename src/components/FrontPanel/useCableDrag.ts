// Dragging from a jack: the press remembers the port, the pointer's moves draw a dashed line and
// find the jack under it, and the release hands the press, the jack under the pointer (or none)
// and the distance moved to the caller, which decides what it means (src/utils/ioMapping.ts).
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { JackRef } from "../../utils/ioMapping";

export interface CableDragState {
  origin: JackRef;
  start: { x: number; y: number };
  pointer: { x: number; y: number };
  /** The jack under the pointer, when it is not the pressed one. */
  over: JackRef | null;
}

/** The jack element's port, from its data attributes. */
export function jackAt(element: Element | null): JackRef | null {
  const jack = element?.closest<HTMLElement>("[data-jack]");
  if (!jack) return null;
  const { deviceId, portId, portType } = jack.dataset;
  return deviceId && portId ? { deviceId, portId, type: portType ?? "" } : null;
}

export function useCableDrag(onRelease: (origin: JackRef, target: JackRef | null, distance: number) => void) {
  const [drag, setDrag] = useState<CableDragState | null>(null);
  const current = useRef<CableDragState | null>(null);
  const release = useRef(onRelease);
  useEffect(() => {
    release.current = onRelease;
  });
  const dragging = drag !== null;

  useEffect(() => {
    if (!dragging) return undefined;
    const move = (event: PointerEvent) => {
      const was = current.current;
      if (!was) return;
      const over = jackAt(document.elementFromPoint(event.clientX, event.clientY));
      const next = { ...was, pointer: { x: event.clientX, y: event.clientY }, over: over && !(over.deviceId === was.origin.deviceId && over.portId === was.origin.portId) ? over : null };
      current.current = next;
      setDrag(next);
    };
    const up = (event: PointerEvent) => {
      const was = current.current;
      current.current = null;
      setDrag(null);
      if (!was) return;
      const target = jackAt(document.elementFromPoint(event.clientX, event.clientY));
      release.current(was.origin, target, Math.hypot(event.clientX - was.start.x, event.clientY - was.start.y));
    };
    const cancel = () => {
      current.current = null;
      setDrag(null);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("pointercancel", cancel);
    return () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("pointercancel", cancel);
    };
  }, [dragging]);

  const press = useCallback((event: ReactPointerEvent, origin: JackRef) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const point = { x: event.clientX, y: event.clientY };
    const state = { origin, start: point, pointer: point, over: null };
    current.current = state;
    setDrag(state);
  }, []);

  return { drag, press };
}
