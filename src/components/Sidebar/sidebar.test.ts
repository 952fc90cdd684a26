import { describe, expect, it } from "vitest";
import { sidebarWidth } from "./Sidebar";

describe("the sidebar's width", () => {
  const storage = (value: string) => {
    const values = new Map([["av-schematic-sidebar-width", value]]);
    return { getItem: (key: string) => values.get(key) ?? null, setItem: (key: string, v: string) => void values.set(key, v), values };
  };

  it("opens at 288 for a stored 600, stops at 220 when dragged narrower, grows with its end edge", () => {
    expect(sidebarWidth.read(storage("600"))).toBe(288);
    expect(sidebarWidth.read(storage("300"))).toBe(300);
    expect(sidebarWidth.dragged(288, 500, 300)).toBe(220);
    expect(sidebarWidth.dragged(288, 500, 560)).toBe(348);
    const kept = storage("");
    sidebarWidth.store(999, kept);
    expect(kept.values.get("av-schematic-sidebar-width")).toBe("480");
  });
});
