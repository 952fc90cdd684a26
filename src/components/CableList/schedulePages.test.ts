import { describe, expect, it, vi } from "vitest";
import { createDrawingRecord } from "../../drawing/drawingRecord";
import { connection, device } from "../../exports/dxf/dxf.fixture";
import type { ProjectBundle } from "../../model/bundle";
import type { VectorPage } from "../../pdf/descriptors";
import { newTestDocument, readBack, strings } from "../../pdf/testing/readBack";
import type { CableRow, OrderedEntry } from "./cableColumns";
import { cableListScope, printCableSchedulePages, readCableListScope, ruleDecoration } from "./PrintCableSchedule";
import { countLine, pageZones, schedulePages, type PrintItem } from "./schedulePages";

vi.setConfig({ testTimeout: 30_000 });

const row = (n: number, zone = "Sala") => ({ id: `c${n}`, code: `AV-${n}`, zone }) as CableRow;
const group = (label: string, count: number): OrderedEntry => ({ kind: "group", key: label, label, count });
const rows = (from: number, count: number, zone?: string): OrderedEntry[] => Array.from({ length: count }, (_, i) => ({ kind: "row", row: row(from + i, zone) }));
const shape = (pages: PrintItem[][]) => pages.map((page) => page.map((item) => (item.kind === "group" ? `[${item.label}${item.count === null ? " …" : ""}]` : "r")).join(""));
const compact = (text: string) => text.replace(/r+/g, (run) => `r${run.length}`);

describe("the printed schedule's pages", () => {
  it.each([
    ["no grouping: 48 rows a page", rows(1, 100), ["r48", "r48", "r4"]],
    ["a group that fills its page exactly", [group("A", 47), ...rows(1, 47), group("B", 2), ...rows(48, 2)], ["[A]r47", "[B]r2"]],
    // 1 + 46 + the next header would end the page on it: the header goes over with its rows.
    ["a header that would close a page", [group("A", 46), ...rows(1, 46), group("B", 3), ...rows(47, 3)], ["[A]r46", "[B]r3"]],
    ["a group across pages", [group("A", 60), ...rows(1, 60)], ["[A]r47", "[A …]r13"]],
    ["an empty schedule", [], [""]],
  ])("%s", (_, entries, expected) => {
    const pages = schedulePages(entries);
    expect(shape(pages).map(compact)).toEqual(expected);
    for (const page of pages) {
      expect(page.length).toBeLessThanOrEqual(48);
      if (page.length > 0) expect(page.at(-1)!.kind).toBe("row");
    }
  });

  it("lists each page's destination zones once, Senza zona for none", () => {
    expect(pageZones([{ kind: "row", row: row(1, "Sala") }, { kind: "row", row: row(2, "") }, { kind: "row", row: row(3, "Sala") }, { kind: "row", row: row(4, "Regia") }])).toBe("Sala, Senza zona, Regia");
  });

  it("counts cables and fields on the first page's line", () => {
    expect(countLine(1, 1, 1, 1)).toBe("1 cavo · 1 campo · pag. 1/1");
    expect(countLine(62, 3, 3, 5)).toBe("62 cavi · 3 campi · pag. 3/5");
  });

  it("paints a matching rule as on screen: a quarter-strong fill, a text colour or a bottom line", () => {
    const rule = { enabled: true, field: "code", operator: "contains", value: "av", color: "#22c55e" };
    expect(ruleDecoration(row(1), [{ ...rule, effect: "fill" }])).toEqual({ fill: [200, 241, 215] });
    expect(ruleDecoration(row(1), [{ ...rule, effect: "text" }])).toEqual({ text: [34, 197, 94] });
    expect(ruleDecoration(row(1), [{ ...rule, effect: "underline" }])).toEqual({ underline: [34, 197, 94] });
    expect(ruleDecoration(row(1), [{ ...rule, effect: "fill", value: "xx" }])).toBeNull();
  });
});

describe("the cable list page builder", () => {
  // 60 cables into two zones: Sala 1–40, Regia 41–60, grouped by zone.
  const devices = [device("a", "t", { label: "Mixer", zone: "Regia" }), device("s", "t", { label: "Cassa", zone: "Sala" }), device("r", "t", { label: "Monitor", zone: "Regia" })];
  const connections = Array.from({ length: 60 }, (_, i) => connection(`c${i + 1}`, "a.out", i < 40 ? "s.in" : "r.in", { code: `AV-${String(i + 1).padStart(2, "0")}` }));
  const snapshot = { devices, connections, zones: [], racks: [], floors: [], physicalCableTypes: [], titleBlock: { projectName: "Teatro", client: "Comune" } } as unknown as ProjectBundle;
  const scope = cableListScope({
    documentType: "Listato cavi",
    rowIds: [...connections.map((entry) => entry.id), "gone"],
    columnKeys: ["code", "to", "lengthMeters"],
    groupBy: "zone",
    sortKey: "codeNumber",
    sortDir: "asc",
    rules: [],
  });

  it("reads a scope back leniently", () => {
    expect(readCableListScope({ kind: "cableList", columnKeys: ["code", "nope", 3], groupBy: "planet", rules: [{ id: "r", field: "code" }, "x"] })).toMatchObject({
      documentType: "Cable Schedule",
      rowIds: [],
      columnKeys: ["code"],
      groupBy: "none",
      sortDir: "asc",
      rules: [{ id: "r", field: "code", operator: "equals", effect: "underline" }],
    });
  });

  it("puts a cover and an index before two pages, continues the group and counts on the first page", async () => {
    const callbacks = {} as never;
    const pages = (await printCableSchedulePages(scope, { snapshot, callbacks })) as VectorPage[];
    expect(pages.map((page) => page.kind)).toEqual(["cover", "index", "table", "table"]);
    const doc = newTestDocument();
    for (const [i, page] of pages.entries()) {
      if (i > 0) doc.addPage("a3", "landscape");
      await page.drawVector(doc, { current: i + 1, total: pages.length });
    }
    const [, index, first, second] = (await readBack(doc.output("arraybuffer"))).map(strings);
    expect(index!.join(" ")).toContain("Sala, Regia");
    expect(first).toEqual(expect.arrayContaining(["Listato cavi", "Teatro — Comune", "60 cavi · 3 campi · pag. 3/4", "Codice", "Lunghezza (m)", "Sala (40)", "AV-01", "Regia (20)"]));
    expect(first).not.toContain("AV-47");
    expect(second).toEqual(expect.arrayContaining(["Regia (continua)", "AV-47", "AV-60"]));
    expect(second!.some((text) => text.includes("cavi ·"))).toBe(false);

    const one = (await printCableSchedulePages({ ...scope, rowIds: ["c1", "c2"] }, { snapshot, callbacks })) as VectorPage[];
    expect(one.map((page) => page.kind)).toEqual(["table"]);
  });

  it("measures the estimated lengths on the saved project's floor plan", async () => {
    const drawing = { ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 1000, name: "Piano terra" }), id: "d1", units: "m", scale: 0.01 };
    const placed = {
      ...snapshot,
      devices: [device("a", "t", { zone: "Regia", layoutDrawingId: "d1", layoutX: 0, layoutY: 0 }), device("s", "t", { zone: "Sala", layoutDrawingId: "d1", layoutX: 300, layoutY: 400 })],
      connections: [connection("c1", "a.out", "s.in", { type: "video" }), connection("c2", "s.out", "x.in", { type: "video" })],
      drawings: [drawing],
      deviceLayoutRoutes: [{ id: "r", drawingId: "d1", name: "Dorsale", points: [{ x: 0, y: 100 }, { x: 300, y: 100 }], fromZone: "Sala", toZone: "Regia", signalTypes: ["video"] }],
      deviceLayoutFloors: [],
    } as unknown as ProjectBundle;
    const pages = (await printCableSchedulePages({ ...scope, groupBy: "none", rowIds: ["c1", "c2"], columnKeys: ["code", "estimatedLengthLabel"] }, { snapshot: placed, callbacks: {} as never })) as VectorPage[];
    const doc = newTestDocument();
    await pages[0]!.drawVector(doc, { current: 1, total: 1 });
    const [texts] = (await readBack(doc.output("arraybuffer"))).map(strings);
    expect(texts).toEqual(expect.arrayContaining(["Lunghezza stimata (m)", "C1", "7.0 m (via Dorsale)", "C2", "—"]));
  });
});
