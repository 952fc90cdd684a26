import { describe, expect, it } from "vitest";
import type { Zone } from "../../model/catalogRecords";
import type { Device } from "../../model/records";
import {
  createReplacementGuard,
  deviceList,
  entityAreaSelection,
  entityClickSelection,
  importRoad,
  isFieldTarget,
  nextArmed,
  pageKeyAction,
  projectSelectionPatch,
  recordSelection,
  replacementNotice,
  revealBox,
  tooltipPosition,
  type PageKeyState,
  type PlanRecordKind,
  type RecordSelectionPatch,
} from "./deviceLayoutPage";

const device = (id: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "ptz-camera", label: id, x: 0, y: 0, zone: "", zoneId: null, extraZones: [], ...fields });

describe("the import road", () => {
  it.each([
    ["pianta.dxf", "", false, "direct"],
    ["pianta.DXF", "", true, "direct"],
    ["foto.jpeg", "image/jpeg", false, "direct"],
    ["tavola.pdf", "application/pdf", false, "pdf-dialog"],
    ["tavola.pdf", "application/pdf", true, "pdf-dialog"],
    ["rilievo.dwg", "", true, "dwg-dialog"],
    ["rilievo.dwg", "", false, "direct"],
    ["note.txt", "text/plain", false, "unsupported"],
    ["note.txt", "text/plain", true, "unsupported"],
    ["senza-estensione", "", false, "unsupported"],
  ])("%s (%s, desktop %s) → %s", (name, type, desktop, road) => {
    expect(importRoad({ name, type }, desktop)).toBe(road);
  });
});

describe("the replacement", () => {
  it("says nothing when the size is the same and shows both sizes when it changed", () => {
    expect(replacementNotice({ width: 1000, height: 600 }, { width: 1000, height: 600 })).toBeNull();
    expect(replacementNotice({ width: 1000, height: 600 }, { width: 2000.4, height: 1200 })).toContain("(1000×600 → 2000×1200 px)");
  });

  it("ignores a second replacement of a drawing while the first runs, not one of another drawing", () => {
    const guard = createReplacementGuard();
    expect(guard.begin("d1")).toBe(true);
    expect(guard.begin("d1")).toBe(false);
    expect(guard.begin("d2")).toBe(true);
    guard.end("d1");
    expect(guard.begin("d1")).toBe(true);
  });
});

describe("the key map", () => {
  const none: PageKeyState = { controller: true, cadSelection: 0, clipboard: 0, planItems: 3, selectedEntities: 0, hasGeometryFile: true, canUndoEntities: false, canRedoEntities: false };
  const key = (k: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean } = {}) => ({ key: k, ctrlKey: !!mods.ctrl, metaKey: !!mods.meta, shiftKey: !!mods.shift });
  it.each<[string, ReturnType<typeof key>, Partial<PageKeyState>, unknown]>([
    ["copy with a selection", key("c", { ctrl: true }), { cadSelection: 1 }, "copy"],
    ["copy without one passes", key("c", { ctrl: true }), {}, null],
    ["paste with the clipboard", key("v", { meta: true }), { clipboard: 2 }, "paste"],
    ["duplicate", key("d", { ctrl: true }), { cadSelection: 1 }, "duplicate"],
    ["select all with items", key("a", { ctrl: true }), {}, "select-all"],
    ["select all without items passes", key("a", { ctrl: true }), { planItems: 0 }, null],
    ["delete items", key("Delete"), { cadSelection: 2 }, "delete"],
    ["backspace deletes entities first", key("Backspace"), { cadSelection: 2, selectedEntities: 1 }, "delete-entities"],
    ["nudge", key("ArrowLeft"), { cadSelection: 1 }, { nudge: { dx: -1, dy: 0 } }],
    ["nudge by ten", key("ArrowDown", { shift: true }), { cadSelection: 1 }, { nudge: { dx: 0, dy: 10 } }],
    ["arrow with ctrl passes", key("ArrowDown", { ctrl: true }), { cadSelection: 1 }, null],
    ["escape clears items", key("Escape"), { cadSelection: 1 }, "clear"],
    ["escape clears entities first", key("Escape"), { cadSelection: 1, selectedEntities: 2 }, "clear-entities"],
    ["entities without controller", key("Delete"), { controller: false, selectedEntities: 2 }, "delete-entities"],
    ["ctrl+z undoes the entity history", key("z", { ctrl: true }), { canUndoEntities: true }, "undo-entities"],
    ["ctrl+z with an empty history goes to the project", key("z", { ctrl: true }), {}, null],
    ["ctrl+shift+z redoes", key("Z", { ctrl: true, shift: true }), { canRedoEntities: true }, "redo-entities"],
    ["ctrl+z without a geometry file goes to the project", key("z", { ctrl: true }), { hasGeometryFile: false, canUndoEntities: true }, null],
    ["a plain letter passes", key("x"), { cadSelection: 1 }, null],
  ])("%s", (_name, event, patch, expected) => {
    expect(pageKeyAction(event, { ...none, ...patch })).toEqual(expected);
  });

  it.each([
    [{ tagName: "INPUT" }, true],
    [{ tagName: "textarea" }, true],
    [{ tagName: "SELECT" }, true],
    [{ tagName: "DIV", isContentEditable: true }, true],
    [{ tagName: "BUTTON" }, false],
    [null, false],
  ])("a key in %j belongs to the field: %s", (target, expected) => {
    expect(isFieldTarget(target)).toBe(expected);
  });
});

describe("the device list", () => {
  const zones: Zone[] = [
    { id: "z1", name: "Sala Regia", floor: "P1" },
    { id: "z2", name: "Ufficio", floor: "P1" },
  ];
  const devices = [
    device("cam-b", { zoneId: "z1", zone: "Sala Regia", layoutDrawingId: "d1", layoutX: 1, layoutY: 1 }),
    device("cam-a", { zoneId: "z1", zone: "Sala Regia" }),
    device("guest", { zoneId: "z2", zone: "Ufficio", extraZones: ["z1"] }),
    device("loose"),
  ];

  it("lists the unplaced devices by zone without a filter", () => {
    const list = deviceList(devices, zones, [], "");
    expect(list.kind === "all" && [list.unplaced, list.groups.map((group) => [group.row.label, group.devices.map((entry) => entry.id)])]).toEqual([
      3,
      [
        ["Sala Regia", ["cam-a"]],
        ["Ufficio", ["guest"]],
        ["Senza zona", ["loose"]],
      ],
    ]);
  });

  it("counts a zone's devices with the guests of that zone, and the others' unplaced ones", () => {
    const list = deviceList(devices, zones, [], "z1");
    if (list.kind !== "zone") throw new Error("no zone list");
    expect([list.placed, list.total, list.devices.map((entry) => [entry.device.id, entry.placed])]).toEqual([
      1,
      3,
      [
        ["cam-a", false],
        ["cam-b", true],
        ["guest", false],
      ],
    ]);
    expect([list.others, list.otherGroups.map((group) => group.devices.map((entry) => entry.id))]).toEqual([1, [["loose"]]]);
  });

  it("counts a device in a rack placed on a drawing as placed", () => {
    const racked = [device("sw", { rackId: "r1" })];
    expect(deviceList(racked, [], [{ id: "r1", name: "R", totalU: 42, layoutDrawingId: "d1", layoutX: 5 }], "")).toMatchObject({ unplaced: 0 });
    expect(deviceList(racked, [], [{ id: "r1", name: "R", totalU: 42 }], "")).toMatchObject({ unplaced: 1 });
  });

  it("arms one device at a time", () => {
    expect(nextArmed(null, "a")).toBe("a");
    expect(nextArmed("a", "b")).toBe("b");
    expect(nextArmed("b", "b")).toBeNull();
  });
});

describe("the selection rules", () => {
  it.each<[PlanRecordKind, boolean, RecordSelectionPatch]>([
    ["route", true, { selectedRouteId: "r1" }],
    ["zone", true, { zoneId: "r1", editingZoneId: null }],
    ["floor", true, { floorId: "r1", editingFloorId: null }],
    ["rack", true, { rackId: "r1" }],
    ["junction", false, { junctionId: "r1", pendingJunction: null }],
  ])("selecting a %s: project selection cleared %s, view %j", (what, clears, patch) => {
    expect(recordSelection(what, "r1")).toEqual({ clearsProjectSelection: clears, patch });
    // Deselecting never touches the project's selection.
    expect(recordSelection(what, null).clearsProjectSelection).toBe(false);
  });

  it("drops the selected shared route when a device or cable is selected, not when cleared", () => {
    expect(projectSelectionPatch("dev-1")).toEqual({ selectedRouteId: null });
    expect(projectSelectionPatch(null)).toBeNull();
  });
});

describe("the CAD entity selection", () => {
  const chosen = new Set([1, 2]);
  it.each<[number | null, boolean, number[]]>([
    [5, false, [5]],
    [5, true, [1, 2, 5]],
    [2, true, [1]],
    [null, false, []],
    [null, true, [1, 2]],
  ])("a click on %s (shift %s) → %j", (index, shift, expected) => {
    expect([...entityClickSelection(chosen, index, shift)].sort()).toEqual(expected);
  });

  it("replaces with an area, or toggles each index with Shift", () => {
    expect([...entityAreaSelection(chosen, [2, 3], false)]).toEqual([2, 3]);
    expect([...entityAreaSelection(chosen, [2, 3], true)].sort()).toEqual([1, 3]);
  });
});

describe("the reveal box", () => {
  it("frames a half-metre device on a drawing in metres by its real size, not its schematic size", () => {
    const placed = device("cam", { layoutDrawingId: "d1", layoutX: 10, layoutY: 20, layoutWidthMm: 500, layoutHeightMm: 250 });
    const box = revealBox(placed, { scale: 1, units: "m" })!;
    // 0.5 × 0.25 m with a margin of 1.5 m.
    expect(box.x1).toBeCloseTo(8.5);
    expect(box.y1).toBeCloseTo(18.5);
    expect(box.x2).toBeCloseTo(12);
    expect(box.y2).toBeCloseTo(21.75);
    expect(box.x2 - box.x1).toBeLessThan(5);
  });

  it("uses the schematic size on an uncalibrated drawing and nothing for an unplaced device", () => {
    const placed = device("cam", { layoutDrawingId: "d1", layoutX: 100, layoutY: 100 });
    const box = revealBox(placed, { scale: null, units: "mm" })!;
    const w = box.x2 - box.x1;
    expect(w).toBeGreaterThan(0);
    expect(box.x1).toBeLessThan(100);
    expect(revealBox(device("loose"), { scale: null, units: "mm" })).toBeNull();
  });
});

describe("the tooltip", () => {
  const window = { width: 1000, height: 800 };
  it.each([
    ["below, centred", { left: 100, top: 100, width: 40, height: 20 }, { left: 70, top: 128, above: false }],
    ["kept 8 px from the left side", { left: 0, top: 100, width: 20, height: 20 }, { left: 8, top: 128, above: false }],
    ["kept 8 px from the right side", { left: 980, top: 100, width: 20, height: 20 }, { left: 892, top: 128, above: false }],
    ["above near the bottom", { left: 500, top: 770, width: 20, height: 20 }, { left: 460, top: 732, above: true }],
  ])("%s", (_name, element, expected) => {
    expect(tooltipPosition(element, { width: 100, height: 30 }, window)).toEqual(expected);
  });
});
