// The collapsible side panel's state: open over the content on narrow screens, collapsed to a rail
// on wide ones (when the view allows it), and how the host's reset key and open signal change it.

export interface SidePanelState {
  /** Shown over the content (narrow screens). */
  open: boolean;
  /** Reduced to a rail (wide screens, collapsible panels only). */
  collapsed: boolean;
}

export interface SidePanelInputs {
  resetKey: unknown;
  /** Each new value other than null opens the panel. */
  openSignal: unknown;
}

export type SidePanelEvent = "open" | "close" | "collapse" | "expand";

export const INITIAL_SIDE_PANEL: SidePanelState = { open: false, collapsed: false };

export function sidePanelReducer(state: SidePanelState, event: SidePanelEvent): SidePanelState {
  switch (event) {
    case "open":
      return state.open && !state.collapsed ? state : { open: true, collapsed: false };
    case "close":
      return state.open ? { ...state, open: false } : state;
    case "collapse":
      return state.collapsed ? state : { open: false, collapsed: true };
    case "expand":
      return state.collapsed ? { ...state, collapsed: false } : state;
  }
}

/** What a change of the host's inputs does: a new reset key closes, a new signal other than null opens. */
export function inputsChanged(state: SidePanelState, before: SidePanelInputs, after: SidePanelInputs): SidePanelState {
  let next = state;
  if (!Object.is(before.resetKey, after.resetKey)) next = sidePanelReducer(next, "close");
  if (!Object.is(before.openSignal, after.openSignal) && after.openSignal !== null && after.openSignal !== undefined) {
    next = sidePanelReducer(next, "open");
  }
  return next;
}
