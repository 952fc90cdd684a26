import { describe, expect, it } from "vitest";
import { INITIAL_SIDE_PANEL, inputsChanged, sidePanelReducer, type SidePanelState } from "./sidePanelState";

const open: SidePanelState = { open: true, collapsed: false };

describe("the side panel", () => {
  it.each([
    ["a new reset key closes it", open, { resetKey: "p1", openSignal: null }, { resetKey: "p2", openSignal: null }, { open: false, collapsed: false }],
    ["the same reset key leaves it open", open, { resetKey: "p1", openSignal: null }, { resetKey: "p1", openSignal: null }, open],
    ["a new signal opens and expands it", { open: false, collapsed: true }, { resetKey: "p1", openSignal: 1 }, { resetKey: "p1", openSignal: 2 }, open],
    ["the first signal opens it", INITIAL_SIDE_PANEL, { resetKey: "p1", openSignal: null }, { resetKey: "p1", openSignal: 1 }, open],
    ["a signal back to null leaves it closed", INITIAL_SIDE_PANEL, { resetKey: "p1", openSignal: 1 }, { resetKey: "p1", openSignal: null }, INITIAL_SIDE_PANEL],
    ["a signal back to null leaves it open", open, { resetKey: "p1", openSignal: 1 }, { resetKey: "p1", openSignal: null }, open],
    ["an unchanged signal does not reopen it", INITIAL_SIDE_PANEL, { resetKey: "p1", openSignal: 3 }, { resetKey: "p1", openSignal: 3 }, INITIAL_SIDE_PANEL],
    ["a reset with a new signal ends open", open, { resetKey: "p1", openSignal: 1 }, { resetKey: "p2", openSignal: 2 }, open],
  ])("%s", (_, state, before, after, expected) => {
    expect(inputsChanged(state, before, after)).toEqual(expected);
  });

  it("collapses to a rail and expands again, closing an open overlay on the way", () => {
    const collapsed = sidePanelReducer(open, "collapse");
    expect(collapsed).toEqual({ open: false, collapsed: true });
    expect(sidePanelReducer(collapsed, "expand")).toEqual({ open: false, collapsed: false });
    // Unchanged states keep their identity, so nothing re-renders for them.
    expect(sidePanelReducer(collapsed, "collapse")).toBe(collapsed);
    expect(sidePanelReducer(INITIAL_SIDE_PANEL, "close")).toBe(INITIAL_SIDE_PANEL);
  });
});
