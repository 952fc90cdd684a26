// How a view that reveals by itself (rack, device layout, network …) takes up a request addressed
// to it: once, on the frame after it arrived, clearing it first so a render cannot take it twice.
import { useEffect, useLayoutEffect, useRef } from "react";
import type { GoToTarget } from "../../goTo/targets";
import type { ViewId } from "../../goTo/views";
import { useWorkspaceNavigation } from "./navigationContext";

export function useRevealIntent(view: ViewId, onReveal: (target: GoToTarget) => void): void {
  const { revealIntent, clearRevealIntent } = useWorkspaceNavigation();
  const handler = useRef(onReveal);
  useLayoutEffect(() => {
    handler.current = onReveal;
  });
  useEffect(() => {
    if (!revealIntent || revealIntent.view !== view) return undefined;
    const { seq, target } = revealIntent;
    const frame = requestAnimationFrame(() => {
      clearRevealIntent(seq);
      handler.current(target);
    });
    return () => cancelAnimationFrame(frame);
  }, [revealIntent, view, clearRevealIntent]);
}
