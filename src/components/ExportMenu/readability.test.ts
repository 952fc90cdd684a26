import { describe, expect, it, vi } from "vitest";
import { previewPageCount, canExportPlan } from "../ExportPlanDialog/planPreview";
import { coverIndexPlan } from "../../pdf/furniture/coverIndex";
import { initialZoneChoice, zoneChoiceText, zonePickerRows } from "../ExportZonePickerDialog/zonePicker";
import { readabilityAnalysisFor, registerReadabilityAnalysis } from "../../exports/zoneReadability";
import { checkReadability, defaultChoices, readabilityFooter, readabilityOutcome, WAITING_DIALOG_MS, zoneSizeText, type FlaggedZone, type ZoneChoice } from "./readability";

const zone = (rowKey: string, fields: Partial<FlaggedZone> = {}): FlaggedZone => ({
  rowKey,
  label: rowKey,
  cables: 50,
  textMm: 1.2,
  tiles: 3,
  cutDevices: 0,
  groups: [
    { id: "lan", label: "LAN", count: 30 },
    { id: "audio", label: "Audio", count: 20 },
  ],
  dense: false,
  areas: null,
  ...fields,
});

describe("the readability check", () => {
  it("chooses covering areas, else tiles, one export per cable type when dense", () => {
    expect(
      defaultChoices([zone("a", { areas: { ids: ["p1"], covers: true } }), zone("b", { areas: { ids: ["p2"], covers: false } }), zone("c", { dense: true })]),
    ).toEqual({
      a: { mode: "areas", areaIds: ["p1"] },
      b: { mode: "boxes", groups: null },
      c: { mode: "boxes", groups: ["lan", "audio"] },
    });
  });

  it.each<["print" | "pdf", ZoneChoice[], string]>([
    ["print", [{ mode: "boxes", groups: null }], "toPdf"],
    ["print", [{ mode: "areas", areaIds: ["x"] }, { mode: "page" }], "toPdf"],
    ["print", [{ mode: "page" }], "continue"],
    ["pdf", [{ mode: "boxes", groups: null }], "continue"],
    ["pdf", [{ mode: "page" }, { mode: "manual" }], "cancel"],
  ])("a %s request with %j ends as %s", (format, choices, outcome) => {
    expect(readabilityOutcome(format, Object.fromEntries(choices.map((choice, i) => [String(i), choice])))).toBe(outcome);
  });

  it("shows the waiting dialog only after 400 ms, goes on unchanged without flagged zones or when the analysis fails, and turns a print with tiles into a PDF", async () => {
    vi.useFakeTimers();
    try {
      const events: string[] = [];
      const deps = (analyse: () => Promise<FlaggedZone[]>, answer: Record<string, ZoneChoice> | null = null) => ({
        analyse,
        showWaiting: () => (events.push("waiting"), () => events.push("hidden")),
        ask: (zones: readonly FlaggedZone[]) => (events.push(`ask ${zones.length}`), Promise.resolve(answer)),
        setTimeout: (run: () => void, ms: number) => setTimeout(run, ms),
        clearTimeout: (handle: unknown) => clearTimeout(handle as ReturnType<typeof setTimeout>),
      });
      const slow = (zones: FlaggedZone[]) => () => new Promise<FlaggedZone[]>((resolve) => setTimeout(() => resolve(zones), WAITING_DIALOG_MS + 100));
      const quick = checkReadability("print", deps(() => Promise.resolve([])));
      await expect(quick).resolves.toEqual({ format: "print", choices: null });
      expect(events).toEqual([]);

      const failing = checkReadability("pdf", deps(() => Promise.reject(new Error("x"))));
      await expect(failing).resolves.toEqual({ format: "pdf", choices: null });

      const tiles = { a: { mode: "boxes", groups: null } } as const;
      const waited = checkReadability("print", deps(slow([zone("a")]), tiles));
      await vi.advanceTimersByTimeAsync(WAITING_DIALOG_MS - 1);
      expect(events).toEqual([]);
      await vi.advanceTimersByTimeAsync(200);
      await expect(waited).resolves.toEqual({ format: "pdf", choices: tiles });
      expect(events).toEqual(["waiting", "hidden", "ask 1"]);

      await expect(checkReadability("pdf", deps(() => Promise.resolve([zone("a")]), { a: { mode: "manual" } }))).resolves.toBeNull();
      await expect(checkReadability("pdf", deps(() => Promise.resolve([zone("a")]), null))).resolves.toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("the readability dialog's texts and the analysis it runs", () => {
  it.each([
    ["print", { mode: "boxes", groups: null }, "Esporta PDF", true],
    ["print", { mode: "page" }, "Continua", false],
    ["pdf", { mode: "areas", areaIds: ["w1"] }, "Continua", false],
    ["pdf", { mode: "manual" }, "Chiudi e crea le aree", true],
  ] as const)("a %s request choosing %j confirms with %s", (format, choice, confirm, note) => {
    const footer = readabilityFooter(format, { a: choice });
    expect(footer.confirm).toBe(confirm);
    expect(footer.note !== null).toBe(note);
  });

  it("writes the text height with one decimal, or a dash without one", () => {
    expect(zoneSizeText(zone("a", { cables: 40, textMm: 1.25 }), "it-IT")).toBe("Cavi: 40 · su una pagina il testo sarebbe a 1,3 mm");
    expect(zoneSizeText(zone("a", { textMm: null }), "it-IT")).toMatch(/a – mm$/);
  });

  it("runs only for all zones and the whole project, and only while an analysis is registered", async () => {
    expect(readabilityAnalysisFor({ kind: "schematicAllZones" })).toBeNull();
    const remove = registerReadabilityAnalysis((scope) => Promise.resolve([zone(String(scope.kind))]));
    try {
      expect(readabilityAnalysisFor({ kind: "rack" })).toBeNull();
      await expect(readabilityAnalysisFor({ kind: "fullProject" })!()).resolves.toEqual([zone("fullProject")]);
    } finally {
      remove();
    }
    expect(readabilityAnalysisFor({ kind: "fullProject" })).toBeNull();
  });
});

describe("the multi-sheet preview", () => {
  it.each([
    [{ view: "rack", sheets: 3, racks: 3 }, 5],
    [{ view: "rack", sheets: 1, racks: 1 }, 1],
    [{ view: "schematic", sheets: 1 }, 1],
    [{ view: "schematic", sheets: 6, coverIndex: false }, 6],
  ] as const)("counts %j as %i pages", (input, pages) => {
    expect(previewPageCount({ coverIndex: true, indexVariant: "standard", ...input })).toBe(pages);
  });

  it("adds the cover and ceil(sheets / entries per page) index pages", () => {
    const perPage = coverIndexPlan(1, "standard").entriesPerPage;
    for (const sheets of [2, perPage, perPage + 1]) {
      expect(previewPageCount({ view: "schematic", sheets, coverIndex: true, indexVariant: "standard" })).toBe(sheets + 1 + Math.ceil(sheets / perPage));
    }
  });

  it("cannot export without sheets, nor in print-areas mode without areas", () => {
    expect([canExportPlan("automatic", 0, 0), canExportPlan("printAreas", 4, 0), canExportPlan("printAreas", 4, 1), canExportPlan("grid", 2, 0)]).toEqual([false, false, true, true]);
  });
});

describe("the zone picker", () => {
  it("chooses the zones with cables and counts against all rows", () => {
    const devices = [
      { id: "a", typeId: "t", label: "A", x: 0, y: 0, zoneId: "z1", zone: "Sala" },
      { id: "b", typeId: "t", label: "B", x: 0, y: 0, zoneId: "z1", zone: "Sala" },
      { id: "c", typeId: "t", label: "C", x: 0, y: 0, zoneId: "z2", zone: "Regia" },
    ];
    const zones = [
      { id: "z1", name: "Sala" },
      { id: "z2", name: "Regia" },
    ];
    const rows = zonePickerRows(devices, [{ id: "k", fromDeviceId: "a", fromPortId: "p", toDeviceId: "b", toPortId: "p", type: "lan", code: "K" }], zones);
    expect(rows.map((row) => [row.label, row.hasCables])).toEqual([
      ["Regia", false],
      ["Sala", true],
    ]);
    expect(initialZoneChoice(rows)).toEqual(["z1"]);
    expect([zoneChoiceText(1, 2), zoneChoiceText(1, 1)]).toEqual(["1 di 2 zone selezionate", "1 di 1 zona selezionata"]);
  });
});
