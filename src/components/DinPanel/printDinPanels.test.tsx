// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { emptyProjectBundle } from "../../model/bundle";
import { dinPanelPageDescriptors, dinPanelScopeOf } from "./PrintDinPanels";

const panel = (id: string, zone = "") => ({ id, name: `QE ${id}`, mounting: "flush", rows: 3, modulesPerRow: 12, zone });
const snapshot = (panels: ReturnType<typeof panel>[]) => ({ ...emptyProjectBundle(), dinPanels: panels });

describe("printed electrical panels", () => {
  it("puts a cover and an index before several panels, and nothing before one", () => {
    const three = snapshot([panel("a", "Piano 1"), panel("b"), panel("c", "Piano 1")]);
    expect(dinPanelPageDescriptors(three, null).map((page) => [page.id, page.kind])).toEqual([
      ["dinPanel-cover", "cover"],
      ["dinPanel-index-1", "index"],
      ["dinPanel-a", "dinPanel"],
      ["dinPanel-b", "dinPanel"],
      ["dinPanel-c", "dinPanel"],
    ]);
    expect(dinPanelPageDescriptors(three, { kind: "panel", id: "b" }).map((page) => page.id)).toEqual(["dinPanel-b"]);
    expect(dinPanelPageDescriptors(three, dinPanelScopeOf({ kind: "zone", zone: "Piano 1" })).map((page) => page.id)).toEqual(["dinPanel-cover", "dinPanel-index-1", "dinPanel-a", "dinPanel-c"]);
    expect(dinPanelPageDescriptors(snapshot([]), null)).toEqual([]);
  });
});
