import { describe, expect, it } from "vitest";
import type { DinPanel } from "../model/catalogRecords";
import type { Device, DinAccessory } from "../model/records";
import {
  accessoryModuleWidth,
  deviceItemHeightMm,
  deviceModuleWidth,
  dinPanelGeometry,
  dinPanelPage,
  dinPanelPagePlan,
  dinPanelsInScope,
  dinPrintContentBox,
  firstFreeModule,
  panelItems,
  planDinPlacement,
  pointerRow,
  readDinPayload,
  schematicBands,
  schematicColumnWidth,
  schematicRowCells,
  steppedZoom,
} from "./dinPanelScale";

const panel = (fields: Partial<DinPanel> = {}): DinPanel => ({ id: "p", name: "QE", mounting: "flush", rows: 3, modulesPerRow: 12, zone: "", ...fields });
const device = (id: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "t", label: `Dev ${id}`, x: 0, y: 0, dinMountable: true, ...fields });
const accessory = (id: string, fields: Partial<DinAccessory> = {}): DinAccessory => ({ id, typeId: "mcb", dinPanelId: "p", row: 0, moduleStart: 0, moduleWidth: 1, label: "MT", ...fields });

describe("panel geometry", () => {
  it("gives the flush 3 × 12 panel's module area, outer size and recess", () => {
    const g = dinPanelGeometry(panel());
    expect([g.moduleAreaWidth, g.moduleAreaHeight]).toEqual([216, 450]);
    expect([g.outerWidth, g.outerHeight, g.outerDepth]).toEqual([352, 530, 45]);
    expect(g.recess).toEqual({ width: 318, height: 496, depth: 100 });
    expect(g.totalModules).toBe(36);
  });

  it("gives a surface panel depth 105 and no recess", () => {
    const g = dinPanelGeometry(panel({ mounting: "surface" }));
    expect(g.outerDepth).toBe(105);
    expect(g.recess).toBeNull();
  });

  it("honours an override and lets the derived sizes follow it", () => {
    const g = dinPanelGeometry(panel({ rowPitch: 125, topMargin: 0, outerDepth: 60 }));
    expect(g.moduleAreaHeight).toBe(375);
    expect(g.outerHeight).toBe(415);
    expect(g.outerDepth).toBe(60);
    expect(g.recess!.height).toBe(415 - 34);
  });
});

describe("the row under the pointer", () => {
  const g = dinPanelGeometry(panel());
  const px = (mm: number) => mm * 0.45 * 1.8;
  it.each([
    ["the top margin", 10, 0],
    ["inside the second row", 40 + 150 + 5, 1],
    ["the bottom margin", 40 + 450 + 20, 2],
    ["below the panel", 900, 2],
    ["above the panel", -30, 0],
  ])("%s at zoom 1.8", (_, mm, row) => {
    expect(pointerRow(g, px(mm), 1.8)).toBe(row);
  });
});

describe("the first free module", () => {
  const spans = [
    { start: 4, width: 2 },
    { start: 0, width: 2 },
  ];
  it.each([
    ["a 2-module device goes between the spans", 2, 2],
    ["a 3-module accessory goes after them", 3, 6],
    ["a 7-module item has no room", 7, null],
  ])("%s", (_, width, start) => {
    expect(firstFreeModule(spans, width, 12)).toBe(start);
  });

  it("finds no room in a full row", () => {
    expect(firstFreeModule([{ start: 0, width: 12 }], 1, 12)).toBeNull();
  });

  it("places by payload: devices must exist and be DIN-mountable, accessory types must be known", () => {
    const devices = [device("a", { dinPanelId: "p", dinPanelRow: 0, dinPanelModuleStart: 0 }), device("b"), device("c", { dinMountable: false })];
    const accessories = [accessory("x", { moduleStart: 4, moduleWidth: 2 })];
    const project = { devices, accessories };
    expect(planDinPlacement({ kind: "device", deviceId: "b" }, panel(), 0, project)).toEqual({ type: "device", deviceId: "b", panelId: "p", row: 0, moduleStart: 2 });
    expect(planDinPlacement({ kind: "accessoryType", typeId: "meter" }, panel(), 0, project)).toMatchObject({ type: "accessory", moduleStart: 6, moduleWidth: 4, label: "Contatore / analizzatore di energia" });
    expect(planDinPlacement({ kind: "device", deviceId: "c" }, panel(), 0, project)).toBeNull();
    expect(planDinPlacement({ kind: "device", deviceId: "gone" }, panel(), 0, project)).toBeNull();
    expect(planDinPlacement({ kind: "accessoryType", typeId: "nope" }, panel(), 0, project)).toBeNull();
    // Other rows do not count.
    expect(planDinPlacement({ kind: "device", deviceId: "b" }, panel(), 1, project)).toMatchObject({ moduleStart: 0 });
  });

  it("reads only the two payload kinds", () => {
    const data = (entries: Record<string, string>) => (type: string) => entries[type] ?? "";
    expect(readDinPayload(data({ "application/x-din-accessory-typeid": "mcb" }))).toEqual({ kind: "accessoryType", typeId: "mcb" });
    expect(readDinPayload(data({ "application/x-project-device-id": "d1" }))).toEqual({ kind: "device", deviceId: "d1" });
    expect(readDinPayload(data({ "application/x-rack-accessory-spec": "{}" }))).toBeNull();
  });
});

describe("widths read through one function", () => {
  it.each([
    [0, 2],
    [-1, 2],
    [Number.NaN, 2],
    [undefined, 2],
    ["3", 2],
    [3, 3],
  ])("a device's dinModuleWidth %s counts as %s", (stored, width) => {
    expect(deviceModuleWidth(device("d", { dinModuleWidth: stored }))).toBe(width);
  });

  it.each([
    ["rcd", 0, 2],
    ["meter", -3, 4],
    ["unknown-type", 0, 1],
    ["mcb", 3, 3],
  ])("an accessory of type %s stored %s wide counts %s", (typeId, stored, width) => {
    expect(accessoryModuleWidth({ typeId, moduleWidth: stored })).toBe(width);
  });

  it("keeps the schematic column finite and the walk honest with 0-wide items", () => {
    const devices = [device("z", { dinPanelId: "p", dinPanelRow: 0, dinPanelModuleStart: 0, dinModuleWidth: 0 })];
    const accessories = [accessory("y", { typeId: "bogus", moduleStart: 2, moduleWidth: 0 })];
    const items = panelItems("p", devices, accessories);
    expect(items.map((item) => item.width)).toEqual([2, 1]);
    expect(Number.isFinite(schematicColumnWidth(items, 12, 1))).toBe(true);
    const full = [device("f", { dinPanelId: "p", dinPanelRow: 0, dinPanelModuleStart: 0, dinModuleWidth: 12 }), device("n", { dinPanelId: "p", dinPanelRow: 0, dinPanelModuleStart: 0, dinModuleWidth: 0 })];
    expect(firstFreeModule(panelItems("p", full, []), 0.5, 12)).toBeNull();
  });

  it("draws a device 90 mm high when its type has no physical height", () => {
    expect([deviceItemHeightMm({}), deviceItemHeightMm({ physicalHeightMm: 0 }), deviceItemHeightMm(null), deviceItemHeightMm({ physicalHeightMm: 85 })]).toEqual([90, 90, 90, 85]);
  });
});

describe("the schematic column", () => {
  it("is 220 px wide when empty, at any zoom, while its bands follow the zoom", () => {
    expect(schematicColumnWidth([], 24, 3)).toBe(220);
    const g = dinPanelGeometry(panel());
    expect(schematicBands(g, 1)).toEqual({ top: 18, row: 67.5, bottom: 18 });
    expect(schematicBands(g, 2).row).toBe(135);
  });

  it("grows for the longest word in the narrowest item, by the label role's scale", () => {
    const items = [
      { label: "Interruttore magnetotermico", width: 1 },
      { label: "RCD", width: 2 },
    ];
    // "magnetotermico" is 14 characters: (14 × 6.2 + 14) × 12 ÷ 1.
    expect(schematicColumnWidth(items, 12, 1)).toBe(Math.ceil((14 * 6.2 + 14) * 12));
    expect(schematicColumnWidth(items, 12, 2)).toBe(Math.ceil((14 * 6.2 * 2 + 14) * 12));
    expect(schematicColumnWidth([{ label: "A", width: 12 }], 12, 1)).toBe(220);
  });

  it("lays a row's cells with gaps before items and after the last", () => {
    const items = panelItems("p", [device("d", { dinPanelId: "p", dinPanelRow: 0, dinPanelModuleStart: 2 })], [accessory("a", { moduleStart: 6, moduleWidth: 2 })]);
    const cells = schematicRowCells(items, 12).map((cell) => (cell.kind === "empty" ? `_${cell.start}+${cell.width}` : `${cell.item.id}@${cell.item.start}`));
    expect(cells).toEqual(["_0+2", "d@2", "_4+2", "a@6", "_8+4"]);
  });
});

describe("zoom", () => {
  it.each([
    [1.8, 1, 2.1],
    [1.8, -1, 1.5],
    [0.7, -1, 0.6],
    [3.9, 1, 4],
  ] as const)("%s stepped %s is %s", (zoom, direction, next) => {
    expect(steppedZoom(zoom, direction)).toBe(next);
  });
});

describe("print pages", () => {
  const panels = [panel({ id: "a", zone: "Piano 1" }), panel({ id: "b" }), panel({ id: "c", zone: "Piano 1" })];

  it("prints one panel as page 1 of 1 without cover or index", () => {
    const plan = dinPanelPagePlan(1, "standard");
    expect(plan).toMatchObject({ cover: false, leading: 0, total: 1 });
    expect(dinPanelPage(plan, 0)).toBe(1);
  });

  it("puts a cover and the index in front of three panels", () => {
    const plan = dinPanelPagePlan(3, "standard");
    expect(plan).toMatchObject({ cover: true, indexPages: 1, leading: 2, total: 5 });
    expect([0, 1, 2].map((i) => dinPanelPage(plan, i))).toEqual([3, 4, 5]);
  });

  it("takes the panels of a scope", () => {
    expect(dinPanelsInScope(panels, null).map((entry) => entry.id)).toEqual(["a", "b", "c"]);
    expect(dinPanelsInScope(panels, { kind: "panel", id: "b" }).map((entry) => entry.id)).toEqual(["b"]);
    expect(dinPanelsInScope(panels, { kind: "zone", zone: "Piano 1" }).map((entry) => entry.id)).toEqual(["a", "c"]);
    expect(dinPanelsInScope(panels, { kind: "zone", zone: "" }).map((entry) => entry.id)).toEqual(["b"]);
  });

  it.each([
    ["compact", 231],
    ["wide", 243],
    ["strip", 236],
    ["odd", 231],
    [undefined, 231],
  ])("the %s title block leaves a content box 364 × %s mm", (variant, height) => {
    const box = dinPrintContentBox(variant);
    expect(box.width).toBeCloseTo(364, 6);
    expect(box.height).toBeCloseTo(height, 6);
  });
});
