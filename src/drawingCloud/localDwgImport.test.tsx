import { renderToString } from "react-dom/server";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DwgImportDialog } from "../components/DeviceLayout/DwgImportDialog";
import { DxfImportCancelled, DxfLimitError, DxfSizeLimitError, LOCAL_DXF_MAX_UNITS } from "../drawing/dxfImport";
import type { Drawing } from "../drawing/types";
import { sha256Hex } from "../platform/digest";
import { installSyncStateSource, type SyncStatus } from "../provider/syncState";
import {
  buildLocalImportRecord,
  createDwgDialogSession,
  LocalDwgError,
  parseDwgReply,
  runLocalDwgImport,
  type DwgInvoke,
  type RunLocalDwgOptions,
} from "./localDwgImport";

const UNAVAILABLE_HEADER = '{"status":"error","code":"unavailable","message":"the local converter is not installed","report":null}';
const UNAVAILABLE_TEXT = "Il convertitore locale non è disponibile in questa installazione. Il file non è stato inviato al cloud.";

function frame(header: string | object, payload: Uint8Array = new Uint8Array()): Uint8Array<ArrayBuffer> {
  const head = new TextEncoder().encode(typeof header === "string" ? header : JSON.stringify(header));
  const bytes = new Uint8Array(4 + head.length + payload.length);
  new DataView(bytes.buffer).setUint32(0, head.length, false);
  bytes.set(head, 4);
  bytes.set(payload, 4 + head.length);
  return bytes;
}

const DWG_BYTES = new Uint8Array([0x41, 0x43, 0x31, 0x30, 0x33, 0x32]);
const dwg = (name = "PLAN.DWG") => new File([DWG_BYTES], name);
const errorOf = async (promise: Promise<unknown>) => {
  try {
    await promise;
  } catch (error) {
    return error as LocalDwgError;
  }
  throw new Error("did not fail");
};

/** A command double answering `dwg_import_local` with the reply given, and a recording store and importer. */
function doubles(reply: (bytes: Uint8Array) => unknown) {
  const calls: { cmd: string; args: unknown; headers?: Record<string, string> }[] = [];
  const invoke: DwgInvoke = async (cmd, args, options) => {
    calls.push({ cmd, args, ...(options?.headers ? { headers: options.headers } : {}) });
    return cmd === "dwg_import_local" ? reply(args as Uint8Array) : null;
  };
  const stored: [string, string, string | null][] = [];
  const imported: { name: string; size: number; maxUnits: number }[] = [];
  const options: RunLocalDwgOptions = {
    core: { invoke },
    store: async (key, blob, hash) => {
      stored.push([key, (blob as File).name, hash]);
    },
    runImport: async (file, { maxUnits }) => {
      imported.push({ name: file.name, size: file.size, maxUnits });
      return { id: "drawing-1", name: file.name, sourceType: "dxf" } as Drawing;
    },
  };
  return { calls, stored, imported, options };
}

const okReport = async (overrides: object = {}) => ({
  helperVersion: "1.0.0",
  acadrustVersion: "0.4",
  dwgVersion: "AC1032",
  inputBytes: DWG_BYTES.length,
  inputSha256: await sha256Hex(DWG_BYTES),
  outputBytes: 0,
  outputSha256: "ab".repeat(32),
  entities: 0,
  ...overrides,
});

describe("the DWG reply frame", () => {
  it.each([
    ["3 bytes", new Uint8Array([0, 0, 0]), "short frame"],
    ["N = 0", new Uint8Array([0, 0, 0, 0, 1]), "bad frame"],
    ["N = 10 in 12 bytes", new Uint8Array([0, 0, 0, 10, 1, 2, 3, 4, 5, 6, 7, 8]), "bad frame"],
    ["a header that is not JSON", frame("{status"), "bad frame header"],
    ["a header that is not an object", frame("null"), "bad frame header"],
  ])("refuses %s as a crash", (_name, bytes, message) => {
    expect(() => parseDwgReply(bytes)).toThrow(expect.objectContaining({ name: "LocalDwgError", code: "crash", message }));
  });

  it("reads the native side's unavailable frame and views its payload in place", () => {
    const bytes = frame(UNAVAILABLE_HEADER, new Uint8Array([7, 8]));
    expect([...bytes.subarray(0, 4)]).toEqual([0, 0, 0, 0x66]);
    expect(bytes.length).toBe(4 + 102 + 2);
    const { header, dxf } = parseDwgReply(bytes.buffer);
    expect(header).toMatchObject({ status: "error", code: "unavailable" });
    expect(dxf.buffer).toBe(bytes.buffer);
    expect([...dxf]).toEqual([7, 8]);
  });
});

describe("a local DWG import", () => {
  it("sends the bytes raw with a job id and shows the unavailable text with its suffix", async () => {
    const { calls, options } = doubles(() => frame(UNAVAILABLE_HEADER).buffer);
    const jobs: (string | null)[] = [];
    const error = await errorOf(runLocalDwgImport(dwg(), { ...options, onJob: (job) => jobs.push(job) }));
    expect([error.code, error.message]).toEqual(["unavailable", UNAVAILABLE_TEXT]);
    expect(jobs).toEqual([expect.stringMatching(/^dwg-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/), null]);
    expect(calls).toEqual([{ cmd: "dwg_import_local", args: DWG_BYTES, headers: { "x-zunta-job": jobs[0] } }]);
  });

  it.each([
    ["status error without a code", async () => frame({ status: "error" }), "crash", "Il convertitore locale si è interrotto in modo imprevisto. Il file non è stato inviato al cloud."],
    ["a code this version does not know", async () => frame({ status: "error", code: "gremlins" }), "gremlins", "Il convertitore locale si è interrotto in modo imprevisto. Il file non è stato inviato al cloud."],
    ["an upper-case input digest", async () => frame({ status: "ok", report: await okReport({ inputSha256: (await sha256Hex(DWG_BYTES)).toUpperCase() }) }), "invalid_output", "Il risultato della conversione non ha superato i controlli ed è stato scartato. Il file non è stato inviato al cloud."],
    ["no report", async () => frame({ status: "ok" }), "invalid_output", "Il risultato della conversione non ha superato i controlli ed è stato scartato. Il file non è stato inviato al cloud."],
    // The bridge rejects with the command's error text, a string.
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- as the bridge does
    ["a failed command", () => Promise.reject("missing job id"), "crash", "missing job id"],
  ])("fails on %s", async (_name, reply, code, message) => {
    const { options, imported, stored } = doubles(reply);
    const error = await errorOf(runLocalDwgImport(dwg(), options));
    expect([error.name, error.code, error.message]).toEqual(["LocalDwgError", code, message]);
    expect([imported, stored]).toEqual([[], []]);
  });

  it("imports an ok reply's payload, even empty, as NAME.dxf within the budget and keeps both files", async () => {
    const report = await okReport({ notes: ["x"] });
    const { options, imported, stored } = doubles(() => frame({ status: "ok", report }));
    const drawing = await runLocalDwgImport(dwg(), options);
    expect(imported).toEqual([{ name: "PLAN.dxf", size: 0, maxUnits: LOCAL_DXF_MAX_UNITS }]);
    expect(drawing.name).toBe("PLAN.DWG");
    expect(drawing.localImport).toMatchObject({ kind: "dwg-local", originalName: "PLAN.DWG", notes: ["x"], dwgFileKey: `local-dwg-${report.inputSha256}` });
    expect(stored).toEqual([
      [`local-dwg-${report.inputSha256}`, "PLAN.DWG", report.inputSha256],
      [`local-dxf-${"ab".repeat(32)}`, "PLAN.dxf", "ab".repeat(32)],
    ]);
  });

  it.each([
    ["the budget", new DxfLimitError("too much"), "limit_expansion"],
    ["the size cap", new DxfSizeLimitError("too big"), "limit_output"],
  ])("turns %s into its own code", async (_name, failure, code) => {
    const { options } = doubles(async () => frame({ status: "ok", report: await okReport() }));
    const error = await errorOf(runLocalDwgImport(dwg(), { ...options, runImport: () => Promise.reject(failure) }));
    expect([error.code, error.message]).toEqual([code, "Il disegno supera i limiti dell’importazione locale (dimensione o numero di oggetti). Il file non è stato inviato al cloud."]);
  });

  it("passes other import failures on and turns a storage failure into its text", async () => {
    const { options, stored } = doubles(async () => frame({ status: "ok", report: await okReport() }));
    const parse = new Error("DXF rotto");
    expect(await errorOf(runLocalDwgImport(dwg(), { ...options, runImport: () => Promise.reject(parse) }))).toBe(parse);
    expect(stored).toEqual([]);
    let writes = 0;
    const full = async () => {
      writes += 1;
      if (writes === 2) throw new DOMException("quota", "QuotaExceededError");
    };
    const error = await errorOf(runLocalDwgImport(dwg(), { ...options, store: full }));
    expect([error.code, error.message, writes]).toEqual(["storage", "Non è stato possibile salvare i file importati su questo computer.", 2]);
  });

  it("cancels once when aborted during the call and drops the late reply", async () => {
    let answer!: (reply: Uint8Array) => void;
    const { options, calls, imported } = doubles(() => new Promise<Uint8Array>((resolve) => (answer = resolve)));
    const abort = new AbortController();
    const running = runLocalDwgImport(dwg(), { ...options, signal: abort.signal });
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    abort.abort();
    abort.signal.dispatchEvent(new Event("abort"));
    answer(frame({ status: "ok", report: await okReport() }));
    const error = await errorOf(running);
    expect(error.code).toBe("cancelled");
    expect(calls.map((call) => [call.cmd, call.args])).toEqual([
      ["dwg_import_local", DWG_BYTES],
      ["dwg_import_cancel", { job: (calls[0]!.headers ?? {})["x-zunta-job"] }],
    ]);
    expect(imported).toEqual([]);
    // A cancelled importer inside the run counts as cancelled too.
    const { options: later } = doubles(async () => frame({ status: "ok", report: await okReport() }));
    expect((await errorOf(runLocalDwgImport(dwg(), { ...later, runImport: () => Promise.reject(new DxfImportCancelled()) }))).code).toBe("cancelled");
  });

  it("builds the provenance record in its order", () => {
    const record = buildLocalImportRecord({ report: { inputSha256: "aa", outputSha256: "bb", entities: 3 }, fileName: "a.dwg", importedAt: new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 6)) });
    expect(Object.keys(record)).toEqual([
      "kind",
      "originalName",
      "importedAt",
      "helperVersion",
      "acadrustVersion",
      "dwgVersion",
      "inputBytes",
      "inputSha256",
      "outputBytes",
      "outputSha256",
      "entities",
      "notes",
      "dwgFileKey",
      "dxfFileKey",
    ]);
    expect(record).toMatchObject({ importedAt: "2026-01-02T03:04:05.006Z", notes: [], dwgFileKey: "local-dwg-aa", dxfFileKey: "local-dxf-bb" });
  });
});

describe("the DWG dialog", () => {
  function session(run: (signal: AbortSignal) => Promise<Drawing>) {
    const events: string[] = [];
    const signals: AbortSignal[] = [];
    const made = createDwgDialogSession({
      file: dwg(),
      run: (_file, { signal }) => {
        signals.push(signal);
        return run(signal);
      },
    });
    const convert = () => made.convertLocally((drawing) => events.push(`imported ${drawing.name}`));
    return { made, convert, events, signals };
  }
  const never = () => new Promise<Drawing>(() => undefined);

  it("shows a failure's text and offers the choices again", async () => {
    const { made, convert } = session(() => Promise.reject(new LocalDwgError("unavailable", UNAVAILABLE_TEXT)));
    convert();
    expect(made.getState().mode).toBe("converting");
    await vi.waitFor(() => expect(made.getState()).toEqual({ mode: "failed", errorText: UNAVAILABLE_TEXT }));
  });

  it("aborts on Annulla and on removal, and a new attempt aborts the last", async () => {
    const cancelled = session(never);
    expect(cancelled.made.cancel()).toBe(false);
    cancelled.convert();
    expect([cancelled.made.cancel(), cancelled.signals[0]!.aborted]).toEqual([true, true]);

    const removed = session(never);
    removed.convert();
    removed.convert();
    expect(removed.signals.map((signal) => signal.aborted)).toEqual([true, false]);
    removed.made.dispose();
    expect(removed.signals[1]!.aborted).toBe(true);

    const late = session(() => new Promise<Drawing>((resolve) => setTimeout(() => resolve({ name: "late" } as Drawing), 1)));
    late.convert();
    late.made.dispose();
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(late.events).toEqual([]);

    const done = session(() => Promise.resolve({ name: "PLAN.DWG" } as Drawing));
    done.convert();
    await vi.waitFor(() => expect(done.events).toEqual(["imported PLAN.DWG"]));
  });

  describe("its cloud choice", () => {
    let remove: (() => void) | null = null;
    afterEach(() => remove?.());
    it.each([
      ["an unlinked project", null, "dirty", true],
      ["a local-only session", "cloud-1", "local-only", true],
      ["a read-only session", "cloud-1", "read-only", true],
      ["a linked project", "cloud-1", "synced", false],
    ] as [string, string | null, SyncStatus, boolean][])("in %s is disabled: %s", (_name, cloudProjectId, status, disabled) => {
      remove = installSyncStateSource({ sessionLocalId: () => "p", syncState: () => ({ status, cloudProjectId, cloudRevision: null }) });
      const html = renderToString(<DwgImportDialog file={dwg()} onClose={() => undefined} onCloud={() => undefined} onLocalImported={() => undefined} />);
      const button = /<button[^>]*data-testid="dwg-cloud"[^>]*>/.exec(html)![0];
      expect(/\sdisabled=""/.test(button)).toBe(disabled);
      expect(html).toContain(disabled ? "Disponibile solo in un progetto collegato al cloud." : "come finora.");
    });
  });
});
