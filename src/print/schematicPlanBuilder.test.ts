import type { ReactElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { fullBundle } from "../model/fullBundle.fixture";
import { LayoutCancelledError } from "../router/cableLayout";
import type { SchematicPrintOptions } from "../schematic/printSheets";
import { schematicPlanPageBuilder } from "./schematicPlanBuilder";

const measure = (text: string, font: { size: number }) => text.length * font.size * 0.6;
const options: SchematicPrintOptions = { mode: "automatic", paper: "A3", orientation: "auto", readable: true, useCurrentFilter: false };
const seen: { current: number; total: number }[] = [];
const callbacks = (cancel: boolean) => ({ onProgress: (p: { current: number; total: number }) => void seen.push(p), shouldCancel: () => cancel });

describe("the sheet plan's page builder", () => {
  it("routes a project with the real router and answers its sheets; a cancel ends in LayoutCancelledError", async () => {
    const builder = schematicPlanPageBuilder(measure);
    const base = fullBundle();
    const device = (id: string, x: number, side: "left" | "right") => ({ id, typeId: "t", label: id, x, y: 0, zone: "", zoneId: "zone-l1-a", onSchematic: true, customPorts: [{ id: "p", label: "P", type: "lan", side, offset: 0.5 }] });
    const snapshot = {
      ...base,
      devices: [device("a", 0, "right"), device("b", 600, "left")],
      connections: [{ id: "c", fromDeviceId: "a", fromPortId: "p", toDeviceId: "b", toPortId: "p", type: "lan", code: "C-1" }],
    };
    const pages = await builder({ kind: "schematicPlan", options }, { snapshot, callbacks: callbacks(false) });
    // Every cable of the drawings went through the router.
    expect(seen.at(-1)!.total).toBeGreaterThan(0);
    expect(seen.at(-1)!.current).toBe(seen.at(-1)!.total);
    const sheets = pages.filter((page) => page.kind === "planSheet");
    expect(sheets.length).toBeGreaterThan(0);
    expect(sheets.every((page) => page.id.startsWith("plan-S-"))).toBe(true);
    expect(pages[0]!.kind).toBe(sheets.length > 1 ? "cover" : "planSheet");
    // The sheet's page with the library's types: both blocks and the code on its knock-out.
    const markup = renderToStaticMarkup(sheets[0]!.render!() as ReactElement);
    expect(markup).toContain(">C-1<");
    expect(markup.match(/data-role="print-device" data-device-id="[ab]"/g)).toHaveLength(2);
    await expect(builder({ kind: "schematicPlan", options }, { snapshot, callbacks: callbacks(true) })).rejects.toBeInstanceOf(LayoutCancelledError);
  });
});
