import { describe, expect, it, vi } from "vitest";
import { planSheets, type Region } from "../../sheets/planner";
import { sheetGeometry } from "../../sheets/geometry";
import { continuationMarkers } from "../../sheets/continuation";
import { newTestDocument, readBack, strings } from "../testing/readBack";
import { drawCoverPage } from "./cover";
import { coverAndIndexPages, coverIndexPlan, entryPage } from "./coverIndex";
import { describePdfImage, pdfImageFormat } from "./draw";
import { drawSheetFrame } from "./frame";
import { drawTable, drawTablePageHeader } from "./table";
import { drawIndexPage, standardIndexCapacity, tabularIndexCapacity, tabularIndexGeometry, tabularIndexItems, tabularIndexRect } from "./indexPages";
import { drawContinuationLines, drawContinuationMarkers, drawInformationStrip, drawKeyPlanTiles, rectToPaper, shortSheetId } from "./tiles";
import { titleBlockData } from "./titleBlock";

const PNG = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAACgAAAAUCAIAAABwJOjsAAAAJElEQVR4nGOQ9bsxIIhh1OJRi0ctHrV41OJRi0ctHrV45FgMALhD8Y6wVrIIAAAAAElFTkSuQmCC";
const data = (over: Record<string, unknown> = {}) =>
  titleBlockData({ projectName: "Hotel Miramare", client: "", drawnBy: "Ing. Rossi", date: "2024-02-29", revision: "", ...over });

// Each document embeds both faces and is read back by pdf.js: seconds, not milliseconds, under load.
vi.setConfig({ testTimeout: 30_000 });

const read = async (doc: ReturnType<typeof newTestDocument>) => readBack(doc.output("arraybuffer"));

describe("sheet frames read back", () => {
  it("writes A3 landscape and A4 portrait pages in Inter", async () => {
    const doc = newTestDocument("a3", "landscape");
    drawSheetFrame(doc, { title: "Schema", titleBlock: data(), pageInfo: { current: 2, total: 5 } });
    doc.addPage("a4", "portrait");
    drawSheetFrame(doc, { titleBlock: data(), geometry: sheetGeometry({ paper: "A4", orientation: "portrait" }) });
    const pages = await read(doc);
    expect(pages.map((p) => [p.width, p.height])).toEqual([
      [1190.55, 841.89],
      [595.28, 841.89],
    ]);
    const fonts = new Set(pages[0]!.texts.map((t) => t.fontName));
    expect(fonts.size).toBe(2);
  });

  it.each([
    ["compact", ["CLIENTE", "REVISIONE", "PROGETTISTA", "DATA", "REV 00", "—", "Foglio 2 di 5", "Ing. Rossi", "2024-02-29"], ["2 di 5"]],
    ["wide", ["CLIENTE", "REVISIONE", "REV 00", "—", "Foglio 2 di 5"], ["2 di 5"]],
    ["strip", ["CLIENTE", "REV.", "REV 00", "TITOLO DISEGNO", "FOGLIO", "2 di 5", "Hotel Miramare"], ["—", "Foglio 2 di 5"]],
  ])("draws the %s title block", async (variant, shown, absent) => {
    const doc = newTestDocument();
    drawSheetFrame(doc, { titleBlock: data(), pageInfo: { current: 2, total: 5 }, geometry: sheetGeometry({ variant }), logo: describePdfImage(doc, PNG) });
    const [page] = await read(doc);
    for (const text of shown) expect(strings(page!)).toContain(text);
    for (const text of absent) expect(strings(page!)).not.toContain(text);
  });

  it("shortens a long project name with an ellipsis", async () => {
    const doc = newTestDocument();
    drawSheetFrame(doc, { titleBlock: data({ projectName: "Centro congressi ".repeat(12) }) });
    const [page] = await read(doc);
    expect(strings(page!).find((s) => s.startsWith("Centro congressi"))).toMatch(/…$/);
  });
});

describe("table pages", () => {
  it("writes the header and a table with a group row, answering where the table ends", async () => {
    const doc = newTestDocument();
    drawTablePageHeader(doc, { title: "Distinta cavi", zoneLabel: "Piano terra", subtitle: "Rev. B", pageInfo: { current: 1, total: 2 } });
    const end = drawTable(doc, {
      columns: [
        { header: "Codice", weight: 1 },
        { header: "Tipo", weight: 2 },
        { header: "Lunghezza", weight: 1, align: "right" },
      ],
      rows: [[{ content: "Sala grande", colSpan: 3 }], ["C-001", "LAN", "12 m"], ["C-002", "Audio", "30 m"]],
      startY: 16,
    });
    expect(end).toBeGreaterThan(16 + 4 * 4);
    const [page] = await read(doc);
    expect(strings(page!)).toEqual(expect.arrayContaining(["Distinta cavi — Zona: Piano terra", "Rev. B", "Foglio 1 di 2", "Codice", "Lunghezza", "Sala grande", "C-002", "30 m"]));
  });
});

describe("dates in title blocks", () => {
  it("formats the title block's date with its own format and leaves an impossible date as stored", () => {
    expect(data({ dateFormat: "dd MMM yyyy" }).date).toBe("29 feb 2024");
    expect(data({ date: "2026-02-30", dateFormat: "dd/mm/yyyy" }).date).toBe("2026-02-30");
  });
});

describe("images", () => {
  it.each([
    [PNG, "PNG"],
    ["data:image/svg+xml;base64," + btoa("<svg xmlns='http://www.w3.org/2000/svg'/>"), null],
    ["data:image/png;base64," + btoa("<svg xmlns='http://www.w3.org/2000/svg'/>"), null],
    ["data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD", "JPEG"],
  ])("finds the format jsPDF decodes by the bytes (%#)", (url, format) => expect(pdfImageFormat(url)).toBe(format));
});

describe("cover and index", () => {
  it("numbers two sheets after a cover and one index page", () => {
    const plan = coverIndexPlan(2, "standard");
    expect([plan.indexPages, plan.leading, plan.total, entryPage(plan, 0), entryPage(plan, 1)]).toEqual([1, 2, 4, 3, 4]);
  });

  it("counts tabular index pages from the per-page capacity", () => {
    const rect = tabularIndexRect(tabularIndexGeometry("A3", "landscape"));
    const capacity = tabularIndexCapacity(rect.h);
    expect(capacity).toBe(Math.floor((rect.h - 19) / 4.2) * 3);
    const plan = coverIndexPlan(200, "tabular");
    expect(plan.entriesPerPage).toBe(capacity);
    expect(plan.indexPages).toBe(Math.ceil(200 / capacity));
    expect(standardIndexCapacity(297)).toBe(129);
    // What one page shows never exceeds what the plan puts on it.
    const items = tabularIndexItems(rect.w, rect.h, Array.from({ length: 200 }, (_, i) => ({ label: `S-${i}`, page: i + 3 })), "");
    const shown = items.filter((item) => item.type === "text" && /^S-/.test(item.text)).length;
    expect(shown).toBe(Math.min(200, capacity));
  });

  it("writes the cover and a standard index with page numbers and labels", async () => {
    const { pages, plan } = coverAndIndexPages({
      prefix: "S",
      sectionTitle: "Schema",
      coverVariant: "standard",
      indexVariant: "standard",
      titleBlock: data({ client: "Comune di Rimini" }),
      sheets: [{ label: "S-001  Ingresso" }, { label: "S-002  Sala" }],
    });
    expect(pages.map((p) => p.id)).toEqual(["S-cover", "S-index-1"]);
    const doc = newTestDocument();
    for (const [i, page] of pages.entries()) {
      if (i > 0) doc.addPage("a3", "landscape");
      await page.drawVector(doc, { current: i + 1, total: plan.total });
    }
    const [cover, index] = await read(doc);
    expect(strings(cover!)).toEqual(expect.arrayContaining(["SCHEMA", "Hotel Miramare", "Comune di Rimini"]));
    expect(strings(index!)).toEqual(expect.arrayContaining(["SCHEMA — INDICE", "Pag 3", "S-001 Ingresso", "Pag 4", "S-002 Sala", "Pag 2 di 4"]));
  });

  it("writes a tabular index and a framed cover", async () => {
    const doc = newTestDocument();
    drawIndexPage(doc, { variant: "tabular", sectionTitle: "Schema", entries: [{ label: "S-001  Ingresso", page: 3 }], page: 2, total: 3, titleBlock: data() });
    doc.addPage("a3", "landscape");
    drawCoverPage(doc, { variant: "framed", sectionTitle: "Schema", titleBlock: data({ organizationName: "Studio Bianchi", orderNumber: "C-17" }), organizationLogo: describePdfImage(doc, PNG) });
    const [page, cover] = await read(doc);
    expect(strings(page!)).toEqual(expect.arrayContaining(["INDICE", "PAGINA", "DESCRIZIONE", "3", "S-001 Ingresso", "REV 00", "Schema — Indice", "2 di 3"]));
    expect(strings(cover!)).toEqual(expect.arrayContaining(["VERIFICATO", "APPROVATO", "Studio Bianchi", "A3", "Hotel Miramare", "Schema", "C-17", "REV 00"]));
  });
});

describe("tiled sheets", () => {
  const square = (x: number, y: number) => ({ x, y, w: 1, h: 1 });
  // Three tiles side by side, seven sheets in all with the overview.
  const region: Region = {
    key: "z",
    title: "Sala",
    kind: "zone",
    bounds: { x: 0, y: 0, w: 1000, h: 400 },
    occupancy: [square(100, 100), square(500, 100), square(900, 100), square(100, 300), square(500, 300), square(900, 300)],
    tagGutterMm: 17,
  };
  const plan = planSheets([region], { portTypes: { get: (id) => ({ color: "#000", label: id }) }, minScale: 1, orientation: "landscape" });

  it("draws the key plan on the overview and the small key plan with short ids", async () => {
    const overview = plan.sheets[0]!;
    const detail = plan.sheets[1]!;
    expect(overview.kind).toBe("overview");
    expect(shortSheetId("S-007")).toBe("S7");
    const doc = newTestDocument();
    drawKeyPlanTiles(doc, overview);
    doc.addPage("a3", "landscape");
    drawInformationStrip(doc, detail.geometry.infoStrip!, detail);
    const [first, second] = await read(doc);
    expect(strings(first!)).toContain(`${detail.id} · ${detail.tile!.name}`);
    expect(strings(second!)).toEqual(expect.arrayContaining(["PIANTA CHIAVE", "S2", "S7", detail.id, detail.title, "Non in scala", `A3 orizzontale · Foglio 2 di ${plan.sheets.length}`]));
  });

  it("draws continuation lines and places markers clear of the device beside them", async () => {
    const layout = plan.layouts.get("z")!;
    const first = plan.sheets.find((s) => s.kind === "detail")!;
    const right = first.neighbors!.right!;
    const farSheet = layout.sheetIds[0]![2]!;
    const device = { x: 900, y: 200, w: 40, h: 30 };
    const near = { x: first.owned!.x + first.owned!.w - 45, y: 180, w: 40, h: 30 };
    const markers = continuationMarkers(
      layout,
      [
        {
          connectionId: "cbl-1",
          code: "C1",
          points: [{ x: 100, y: 190 }, { x: 950, y: 190 }],
          start: { id: "a", label: "Mixer", rect: { x: 80, y: 175, w: 40, h: 30 } },
          end: { id: "b", label: "Diffusore sala grande", rect: device },
        },
      ],
      { viewports: new Map(plan.sheets.map((s) => [s.id, s.viewport])) },
    );
    const doc = newTestDocument();
    const lines = drawContinuationLines(doc, first);
    const placed = drawContinuationMarkers(doc, first, markers, { devices: [rectToPaper(first, near)], others: lines });
    expect(placed).toHaveLength(1);
    const [page] = await read(doc);
    expect(strings(page!)).toEqual(expect.arrayContaining([`LINEA DI CONTINUAZIONE — VEDI ${right}`, "verso", right]));
    expect(placed[0]!.lines.join(" ")).toBe(`verso Diffusore sala grande ${right}`);
    expect(right).not.toBe(farSheet);
    // The marker's id sits outside the device box beside it.
    const box = rectToPaper(first, near);
    const id = page!.texts.find((t) => t.str === right && Math.abs(t.y - placed[0]!.box.y) < 15)!;
    expect(id).toBeDefined();
    const inside = id.x > box.x - 2 && id.x < box.x + box.w + 2 && id.y > box.y - 2 && id.y < box.y + box.h + 2;
    expect(inside).toBe(false);
  });
});
