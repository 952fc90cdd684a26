import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { connectFakeBackend, jsonResponse, type SeenRequest } from "../cloud/testing/fakeBackend";
import { createDrawingRecord } from "../drawing/drawingRecord";
import { dxfText } from "../drawing/testing/dxfText";
import type { Drawing } from "../drawing/types";
import { beginProjectHydration } from "../stores/projectHydration";
import { addDrawing, getDrawings, replaceDrawingFile, setDrawingCalibration, setDrawingCrop, setDrawings } from "../stores/drawingsStore";
import {
  dwgConversionNotice,
  isWatchedConversion,
  pageConversionDeps,
  watchDwgConversion,
  type DwgConversionDeps,
  type DwgConversionState,
} from "./dwgConversion";

const AMBER = "#f59e0b";
const SLATE = "#64748b";

type RowAnswer = Record<string, unknown> | null | "fail";

/** The real client against a fetch that answers the row reads in turn (the last one stays). */
function backendAnswering(answers: RowAnswer[]): SeenRequest[] {
  let next = 0;
  const { requests } = connectFakeBackend((request) => {
    expect(`${request.method} ${request.url.pathname}`).toBe("GET /rest/v1/project_files");
    const answer = answers[Math.min(next, answers.length - 1)]!;
    next += 1;
    // 500, which the client does not retry (it retries a 503 itself, with waits of its own).
    if (answer === "fail") return jsonResponse({ message: "errore del database", code: "XX000" }, 500);
    return answer === null ? [] : [answer];
  });
  return requests;
}

function dwgDrawing(fields: Partial<Drawing> = {}): Drawing {
  return { ...createDrawingRecord({ sourceType: "dwg", width: 100, height: 100, name: "pianta.dwg" }), sourceFileId: "file-dwg", ...fields };
}

const converted = new Blob([dxfText({ entities: [{ type: "LINE", layer: "MURI", from: [0, 0], to: [10, 5] }] })]);

function watch(drawing: Drawing, deps: Partial<DwgConversionDeps> = {}) {
  const states: DwgConversionState[] = [];
  const stop = watchDwgConversion(drawing, (state) => states.push(state), {
    ...pageConversionDeps,
    loadFile: async () => ({ blob: converted }),
    attachGeometry: async (parsed) => parsed,
    ...deps,
  });
  return { states, stop, last: () => states[states.length - 1] };
}

beforeEach(() => {
  vi.useFakeTimers();
  beginProjectHydration("proj-dwg");
  setDrawings([]);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("watching a cloud conversion", () => {
  it.each<[string, RowAnswer, DwgConversionState, string, string]>([
    ["no status yet", { conversion_status: null }, { status: "pending", error: null, category: null }, "File DWG in conversione — anteprima a breve", SLATE],
    ["a status of its own", { conversion_status: "converting" }, { status: "converting", error: null, category: null }, "File DWG in conversione — anteprima a breve", SLATE],
    ["no row", null, { status: "pending", error: null, category: null }, "File DWG in conversione — anteprima a breve", SLATE],
    ["ready without a converted file", { conversion_status: "ready", converted_file_id: null }, { status: "ready", error: null, category: null }, "File DWG in conversione — anteprima a breve", SLATE],
    ["unsupported", { conversion_status: "unsupported", metadata: { conversionError: "OOM_RESOURCE_LIMIT: x" } }, { status: "unsupported", error: null, category: null }, "Conversione DWG non supportata per questo file", AMBER],
    [
      "failed out of memory",
      { conversion_status: "failed", metadata: { conversionError: "OOM_RESOURCE_LIMIT: the engine ran out of memory" } },
      { status: "failed", error: null, category: "oom" },
      "Il disegno richiede più risorse del previsto per essere convertito. Riprova tra poco oppure contatta il supporto se il problema persiste.",
      AMBER,
    ],
    ["failed otherwise", { conversion_status: "failed", metadata: { conversionError: "engine exited with 1" } }, { status: "failed", error: null, category: null }, "Conversione DWG non riuscita", AMBER],
  ])("shows %s", async (_name, row, state, text, color) => {
    const requests = backendAnswering([row]);
    const { last, stop } = watch(dwgDrawing());
    await vi.advanceTimersByTimeAsync(0);
    expect(last()).toEqual(state);
    expect(dwgConversionNotice(state)).toEqual({ text, color });
    expect(requests[0]!.url.searchParams.get("select")).toBe("conversion_status,converted_file_id,metadata");
    expect(requests[0]!.url.searchParams.get("id")).toBe("eq.file-dwg");
    // Final states stop polling; the others poll again every 5 s.
    await vi.advanceTimersByTimeAsync(5_000);
    expect(requests).toHaveLength(state.status === "failed" || state.status === "unsupported" ? 1 : 2);
    stop();
  });

  it("counts as stalled after 300 s, and reports the third failed poll in a row but not two", async () => {
    const requests = backendAnswering([{ conversion_status: "converting" }]);
    const stalled = watch(dwgDrawing());
    await vi.advanceTimersByTimeAsync(300_000);
    expect(stalled.last()!.category).toBeNull();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(stalled.last()).toEqual({ status: "converting", error: null, category: "stalled" });
    expect(dwgConversionNotice(stalled.last()!)).toEqual({ text: "La conversione sta impiegando più del previsto. Il tentativo continua automaticamente.", color: AMBER });
    stalled.stop();
    const polls = requests.length;
    await vi.advanceTimersByTimeAsync(20_000);
    expect(requests).toHaveLength(polls);

    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    backendAnswering(["fail", "fail", { conversion_status: "converting" }, "fail", "fail", "fail"]);
    const flaky = watch(dwgDrawing());
    await vi.advanceTimersByTimeAsync(10_000);
    expect(flaky.states.map((state) => state.status)).toEqual(["converting"]);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(flaky.last()!.status).toBe("converting");
    await vi.advanceTimersByTimeAsync(5_000);
    expect(flaky.last()).toMatchObject({ status: "poll_error", category: null });
    expect(flaky.last()!.error).toBe("errore del database");
    expect(dwgConversionNotice(flaky.last()!)).toEqual({
      text: "Impossibile verificare lo stato della conversione — controlla la connessione. Il tentativo continua automaticamente.",
      color: AMBER,
    });
    flaky.stop();
  });

  it("finalizes into the same drawing: a DXF keeping id, name, crop, calibration and the DWG's file id", async () => {
    backendAnswering([{ conversion_status: "converting" }, { conversion_status: "ready", converted_file_id: "file-dxf" }]);
    const placeholder = dwgDrawing();
    addDrawing(placeholder);
    setDrawingCrop(placeholder.id, { minX: 1, minY: 2, maxX: 50, maxY: 60 });
    const calibration = { pointA: { x: 0, y: 0 }, pointB: { x: 10, y: 0 }, realDistance: 5, unit: "m" as const };
    setDrawingCalibration(placeholder.id, calibration);
    const loaded: string[] = [];
    const { states, stop } = watch(placeholder, { loadFile: async (id) => (loaded.push(id), { blob: converted }), replaceDrawingFile });
    await vi.advanceTimersByTimeAsync(5_000);
    // Reading the file and loading the reader are not timers: wait for them.
    await vi.waitFor(() => expect(states.map((state) => state.status)).toEqual(["converting", "finalizing", "done"]));
    expect(dwgConversionNotice({ status: "finalizing", error: null, category: null })).toEqual({ text: "Conversione completata — sto importando il disegno…", color: SLATE });
    expect(loaded).toEqual(["file-dxf"]);
    const [drawing] = getDrawings();
    expect(drawing).toMatchObject({
      id: placeholder.id,
      name: "pianta.dwg",
      sourceType: "dxf",
      sourceFileId: "file-dwg",
      crop: { minX: 1, minY: 2, maxX: 50, maxY: 60 },
      calibration,
      width: 12,
      height: 7,
      vectorEntities: [{ kind: "line", layer: "MURI", x1: 1, y1: 6, x2: 11, y2: 1 }],
    });
    // Now a DXF drawing: nothing to watch.
    expect(isWatchedConversion(drawing)).toBe(false);
    stop();
  });

  it("reports a finalize that fails, with its message, in slate", async () => {
    backendAnswering([{ conversion_status: "ready", converted_file_id: "file-dxf" }]);
    const { last, stop } = watch(dwgDrawing(), { loadFile: async () => null });
    await vi.advanceTimersByTimeAsync(0);
    expect(last()).toEqual({ status: "finalize_failed", error: "Download del DXF convertito non riuscito.", category: null });
    expect(dwgConversionNotice(last()!)).toEqual({ text: "Conversione DWG non riuscita", color: SLATE });
    stop();
  });

  it("drops a finalize that ends after the watch stopped (the drawing was renamed meanwhile)", async () => {
    backendAnswering([{ conversion_status: "ready", converted_file_id: "file-dxf" }]);
    const placeholder = dwgDrawing();
    addDrawing(placeholder);
    let deliver: (value: { blob: Blob }) => void = () => undefined;
    const replace = vi.fn(replaceDrawingFile);
    const { states, stop } = watch(placeholder, { loadFile: () => new Promise((resolve) => (deliver = resolve)), replaceDrawingFile: replace });
    await vi.advanceTimersByTimeAsync(0);
    expect(states.map((state) => state.status)).toEqual(["finalizing"]);
    stop();
    deliver({ blob: converted });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(replace).not.toHaveBeenCalled();
    expect(states.map((state) => state.status)).toEqual(["finalizing"]);
    expect(getDrawings()[0]).toMatchObject({ sourceType: "dwg", sourceFileId: "file-dwg" });
  });

  it("watches nothing for a drawing that is not a DWG with a source file", () => {
    for (const drawing of [dwgDrawing({ sourceFileId: null }), { ...dwgDrawing(), sourceType: "dxf" as const }]) {
      const { states } = watch(drawing);
      expect(states).toEqual([{ status: null, error: null, category: null }]);
    }
    expect(dwgConversionNotice({ status: null, error: null, category: null })).toBeNull();
  });
});
