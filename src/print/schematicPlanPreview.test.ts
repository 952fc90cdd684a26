import { describe, expect, it } from "vitest";
import { defaultPlanSettings, planJob } from "../components/ExportPlanDialog/planDialog";
import type { PlanSettings } from "../exports/planPreviews";
import { fullBundle } from "../model/fullBundle.fixture";
import { schematicPlanPageBuilder } from "./schematicPlanBuilder";
import { schematicPlanPreviewer } from "./schematicPlanPreview";

const measure = (text: string, font: { size: number }) => text.length * font.size * 0.6;
const device = (id: string, zoneId: string, x: number, side: "left" | "right") => ({ id, typeId: "t", label: id, x, y: 0, zone: "", zoneId, onSchematic: true, customPorts: [{ id: "p", label: "P", type: "lan", side, offset: 0.5 }] });
const cable = (id: string, from: string, to: string) => ({ id, fromDeviceId: from, fromPortId: "p", toDeviceId: to, toPortId: "p", type: "lan", code: id });
const noCallbacks = { onProgress: () => {}, shouldCancel: () => false };

describe("the schematic's multi-sheet preview", () => {
  const snapshot = {
    ...fullBundle(),
    devices: [device("a", "zone-l1-a", 0, "right"), device("b", "zone-l1-a", 600, "left"), device("c", "zone-l1-b", 0, "right"), device("d", "zone-l1-b", 600, "left")],
    connections: [cable("C-1", "a", "b"), cable("C-2", "c", "d")],
    captureWindows: [],
  };
  const preview = schematicPlanPreviewer(measure)({ project: snapshot, zoneFilter: null });

  it.each<[string, { mode?: "onePage" }]>([
    ["automatic: a section per zone with cables", {}],
    ["one page", { mode: "onePage" }],
  ])("plans with exact routes the sheets the export then prints (%s)", async (_name, patch) => {
    const settings = { ...defaultPlanSettings("schematic"), ...patch } as PlanSettings;
    const plan = preview(settings);
    expect(plan.estimated).toBe(false);
    const pages = await schematicPlanPageBuilder(measure)(planJob(settings, "").scope, { snapshot, callbacks: noCallbacks });
    const printed = pages.filter((page) => page.kind === "planSheet").map((page) => page.id);
    expect(printed).toEqual(plan.sheets.map((sheet) => `plan-${sheet.id}`));
    expect(plan.sheets.length).toBe(patch.mode === "onePage" ? 1 : 2);
  });

  it("plans nothing for print areas when the project has none", () => {
    expect(preview({ ...defaultPlanSettings("schematic"), mode: "printAreas" } as PlanSettings).sheets).toEqual([]);
  });
});
