import { describe, expect, it, vi } from "vitest";
import { createShellBridge } from "./shellBridge";

describe("shellBridge", () => {
  it("forwards to the published shell, and answers false and null without one", async () => {
    const bridge = createShellBridge();
    expect([bridge.available(), bridge.activeId(), await bridge.open("proj-1"), bridge.leave()]).toEqual([false, null, false, false]);

    const open = vi.fn(async (id: string) => id === "proj-1");
    const remove = bridge.publishShell({ open, activeId: () => "proj-9" });
    expect([bridge.available(), bridge.activeId(), await bridge.open("proj-1"), await bridge.open("proj-2")]).toEqual([true, "proj-9", true, false]);
    expect(open).toHaveBeenCalledTimes(2);

    const leave = vi.fn();
    const removeLeave = bridge.publishLeave(leave);
    expect(bridge.leave()).toBe(true);
    expect(leave).toHaveBeenCalledTimes(1);
    removeLeave();
    expect(bridge.leave()).toBe(false);

    // An older publication's remover leaves a newer shell in place.
    bridge.publishShell({ open: async () => true, activeId: () => "proj-2" });
    remove();
    expect(bridge.activeId()).toBe("proj-2");
  });
});
