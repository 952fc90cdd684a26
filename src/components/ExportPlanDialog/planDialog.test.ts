import { describe, expect, it } from "vitest";
import type { PlanPreview, PlanSettings, PreviewSheet } from "../../exports/planPreviews";
import { previewSheet } from "./planDialog.fixture";
import { defaultPlanSettings, planControls, planExportable, planJob, previewNotes, previewSummary, sheetRow, togglePrintArea } from "./planDialog";

const plan = (kinds: PreviewSheet["kind"][], extra: Partial<PlanPreview> = {}): PlanPreview => ({ sheets: kinds.map((kind, i) => previewSheet(`S-00${i + 1}`, kind)), warnings: [], estimated: false, ...extra });
const schematic = (patch: Partial<Extract<PlanSettings, { variant: "schematic" }>> = {}) => ({ ...defaultPlanSettings("schematic"), ...patch }) as PlanSettings;

describe("the multi-sheet dialog", () => {
  it("opens on automatic, A3, landscape (automatic for racks), readable at 2 mm, with cover and index", () => {
    expect(defaultPlanSettings("schematic")).toMatchObject({ mode: "automatic", paper: "A3", orientation: "landscape", readable: true, minTextMm: 2, overview: "auto", coverIndex: true, useCurrentFilter: false, printAreaIds: null });
    expect(defaultPlanSettings("deviceLayout")).toMatchObject({ mode: "automatic", orientation: "landscape", maxDenominator: 100 });
    expect(defaultPlanSettings("rack")).toEqual({ variant: "rack", paper: "A3", orientation: "auto" });
  });

  it.each<[string, PlanSettings, PlanPreview, string]>([
    ["one sheet: no cover or index", schematic(), plan(["single"]), "1 pagina — 1 foglio"],
    ["two sheets: cover and one index page", schematic(), plan(["single", "single"]), "4 pagine — 2 fogli + copertina e indice"],
    ["tiles with their overview", schematic(), plan(["overview", "detail", "detail", "detail"]), "6 pagine — 4 fogli, 1 vista d'insieme, 3 riquadri + copertina e indice"],
    ["cover and index switched off", schematic({ coverIndex: false }), plan(["single", "single"]), "2 pagine — 2 fogli"],
    ["nothing to print", schematic(), plan([]), "0 pagine — 0 fogli"],
    ["three racks: two leading pages", defaultPlanSettings("rack"), plan(["single", "single", "single"], { racks: 3 }), "5 pagine — 3 fogli + copertina e indice"],
    ["one rack", defaultPlanSettings("rack"), plan(["single"], { racks: 1 }), "1 pagina — 1 foglio"],
  ])("counts pages and sheets: %s", (_name, settings, preview, text) => {
    expect(previewSummary(settings, preview, "standard")).toBe(text);
  });

  it("notes an estimate and each warning", () => {
    expect(previewNotes(plan(["single"], { estimated: true, warnings: ["\"Sala\" non contiene nulla da stampare."] }))).toEqual([
      "Stima: i percorsi esatti dei cavi vengono calcolati all'esportazione e possono ampliare leggermente l'area.",
      "⚠ \"Sala\" non contiene nulla da stampare.",
    ]);
  });

  it.each<[string, PlanSettings, string[]]>([
    ["automatic", schematic(), ["modes", "readability", "overview", "monochrome", "coverIndex"]],
    ["grid", schematic({ mode: "grid" }), ["modes", "currentFilter", "readability", "overview", "monochrome", "coverIndex"]],
    ["single page", schematic({ mode: "onePage" }), ["modes", "currentFilter", "monochrome", "coverIndex"]],
    ["print areas", schematic({ mode: "printAreas" }), ["modes", "printAreaList", "readability", "overview", "monochrome", "coverIndex"]],
    ["floor plans", defaultPlanSettings("deviceLayout"), ["modes", "minScale", "overview", "coverIndex"]],
    ["racks", defaultPlanSettings("rack"), []],
  ])("shows the controls of %s", (_name, settings, shown) => {
    const controls = planControls(settings);
    expect(Object.keys(controls).filter((key) => controls[key as keyof typeof controls])).toEqual(shown);
  });

  it("keeps the chosen print areas in canvas order, and cannot export print areas with none", () => {
    const areas = ["a", "b", "c"];
    const without = togglePrintArea(areas, null, "b");
    expect(without).toEqual(["a", "c"]);
    expect(togglePrintArea(areas, togglePrintArea(areas, without, "a"), "b")).toEqual(["b", "c"]);
    const twoSheets = plan(["single", "single"]);
    expect([
      planExportable(schematic({ mode: "printAreas" }), twoSheets, []),
      planExportable(schematic({ mode: "printAreas", printAreaIds: [] }), twoSheets, areas),
      planExportable(schematic({ mode: "printAreas", printAreaIds: ["c"] }), twoSheets, areas),
      planExportable(schematic(), plan([]), areas),
      planExportable(schematic({ mode: "grid" }), twoSheets, []),
      planExportable(defaultPlanSettings("rack"), plan(["single"], { racks: 1 }), []),
    ]).toEqual([false, false, true, false, true, true]);
  });

  it("lists sheets with their scale (CAD for racks), paper and orientation", () => {
    expect(sheetRow("schematic", previewSheet("S-001", "single", "portrait"))).toEqual({ id: "S-001", title: "Foglio S-001", scale: "1:2", paper: "A3", orientation: "vert." });
    expect(sheetRow("rack", previewSheet("R-001")).scale).toBe("CAD 1:2");
  });

  it("queues the variant's job under the project's multi-sheet file name", () => {
    const settings = schematic({ mode: "printAreas", printAreaIds: ["a"], paper: "A2", minTextMm: 2.5 });
    expect(planJob(settings, "Impianto A/V")).toEqual({
      filename: "Impianto-A-V_multi-foglio.pdf",
      scope: {
        kind: "schematicPlan",
        options: { mode: "printAreas", paper: "A2", orientation: "landscape", readable: true, minTextMm: 2.5, overview: "auto", coverIndex: true, useCurrentFilter: false, printAreaIds: ["a"] },
      },
    });
    expect(planJob(defaultPlanSettings("rack"), "")).toEqual({ filename: "rack_multi-foglio.pdf", scope: { kind: "rack", scope: null, plan: { paper: "A3", orientation: "auto" } } });
    expect(planJob(defaultPlanSettings("deviceLayout"), "").scope).toEqual({
      kind: "deviceLayout",
      plan: { mode: "automatic", paper: "A3", orientation: "landscape", maxDenominator: 100, overview: "auto", coverIndex: true },
    });
  });
});
