import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { PlanPreview, PlanSettings } from "../../exports/planPreviews";
import { ExportPlanDialog, type ExportPlanDialogProps } from "./ExportPlanDialog";
import { defaultPlanSettings } from "./planDialog";
import { previewSheet } from "./planDialog.fixture";

const render = (preview: (settings: PlanSettings) => PlanPreview, props: Partial<ExportPlanDialogProps> = {}) =>
  renderToStaticMarkup(
    <ExportPlanDialog
      variant="schematic"
      preview={preview}
      printAreas={[]}
      projectName="Impianto"
      indexVariant="standard"
      monochrome={false}
      onMonochromeChange={() => {}}
      onExport={() => {}}
      onClose={() => {}}
      {...props}
    />,
  );
const exportButton = (html: string) => html.match(/<button type="button" data-role="plan-export"[^>]*>[^<]*<\/button>/)?.[0] ?? "";

describe("the multi-sheet dialog's markup", () => {
  it("previews the planner's sheets for the settings: summary, notes, the first sheet drawn, the list and the export count", () => {
    const asked: PlanSettings[] = [];
    const html = render((settings) => {
      asked.push(settings);
      return { sheets: [previewSheet("S-001"), previewSheet("S-002", "single", "portrait")], warnings: ["troppo piccolo"], estimated: true };
    });
    expect(asked).toEqual([defaultPlanSettings("schematic")]);
    expect(html).toContain('aria-label="Esporta PDF multi-foglio — System Schematic"');
    expect(html).toContain('<p class="export-plan-summary" data-role="plan-summary">4 pagine — 2 fogli + copertina e indice</p>');
    expect(html).toContain("Stima: i percorsi esatti");
    expect(html).toContain("⚠ troppo piccolo");
    expect(html).toMatch(/data-role="plan-sheet-drawing" data-sheet="S-001"/);
    expect(html).not.toContain("Pianta chiave");
    expect(html).toMatch(/data-sheet="S-002"><span>S-002<\/span><span>Foglio S-002<\/span><span>1:2<\/span><span>A3<\/span><span>vert.<\/span>/);
    expect(html).toContain('aria-pressed="true" data-mode="automatic"');
    expect(exportButton(html)).toBe('<button type="button" data-role="plan-export">⬇ Esporta PDF (2 fogli)</button>');
  });

  it("draws the key plan of a tile with the tile highlighted", () => {
    const tile = {
      ...previewSheet("S-002", "detail"),
      keyPlan: {
        extent: { x: 0, y: 0, w: 200, h: 100 },
        cuts: { xs: [100], ys: [] },
        tiles: [
          { rect: { x: 0, y: 0, w: 100, h: 100 }, id: "S-002", name: "A1", col: 0, row: 0 },
          { rect: { x: 100, y: 0, w: 100, h: 100 }, id: "S-003", name: "B1", col: 1, row: 0 },
        ],
      },
    };
    const html = render(() => ({ sheets: [tile], warnings: [], estimated: false }));
    expect(html).toContain("Pianta chiave");
    expect(html.match(/class="tile selected"/g)).toHaveLength(1);
    expect(html).toContain('class="viewport"');
  });

  it.each<[string, Partial<ExportPlanDialogProps>, (settings: PlanSettings) => PlanPreview, string[]]>([
    [
      "print areas without any",
      { initialSettings: { ...defaultPlanSettings("schematic"), mode: "printAreas" } as PlanSettings },
      () => ({ sheets: [], warnings: [], estimated: false }),
      ["Nessuna area salvata: creale dal pannello 📐 Aree di stampa sul canvas.", "Nessun foglio da esportare."],
    ],
    [
      "a planner that fails",
      {},
      () => {
        throw new Error("pianificazione fallita");
      },
      ["⚠ pianificazione fallita", "Nessun foglio da esportare."],
    ],
  ])("cannot export with %s", (_name, props, preview, texts) => {
    const html = render(preview, props);
    for (const text of texts) expect(html).toContain(text);
    expect(exportButton(html)).toContain('disabled=""');
  });

  it("lists the print areas, each with its own paper, all ticked at first", () => {
    const html = render(() => ({ sheets: [previewSheet("S-001")], warnings: [], estimated: false }), {
      initialSettings: { ...defaultPlanSettings("schematic"), mode: "printAreas" } as PlanSettings,
      printAreas: [
        { id: "a1", name: "Palco", paper: "A2", orientation: "portrait" },
        { id: "a2", name: "Regia" },
      ],
    });
    expect(html).toMatch(/<input type="checkbox" checked=""\/>Palco · A2 vert\.<\/label>/);
    expect(html).toMatch(/<input type="checkbox" checked=""\/>Regia<\/label>/);
  });

  it("offers racks only paper and orientation", () => {
    const html = render(() => ({ sheets: [previewSheet("R-001")], warnings: [], estimated: false, racks: 1 }), { variant: "rack" });
    expect(html).toContain("Un rack per foglio, mai tagliato; vista CAD in scala standard.");
    expect(html).toContain("<span>CAD 1:2</span>");
    for (const absent of ["Suddivisione", "Vista d&#x27;insieme", "Copertina e indice", "Mantieni leggibilità"]) expect(html).not.toContain(absent);
  });
});
