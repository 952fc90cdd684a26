import { afterEach, describe, expect, it, vi } from "vitest";
import { dataUrlToFile, NotADataUrlError } from "./dataUrl";
import { decodeInWorker } from "./geometryDecodeWorkerMain";
import { decodeGeometryBlob, decodeGeometryFile, encodeGeometryFile, type GeometryWorker } from "./geometryFile";
import type { GeometryDecodeAnswer } from "./geometryWorkerMessages";
import type { VectorEntity } from "./types";

const entities: VectorEntity[] = [
  { kind: "line", layer: "MURI", x1: 0, y1: 0, x2: 10, y2: 5 },
  { kind: "text", layer: "TESTI", x: 1, y: 2, value: "Sala è bella", height: 2.5, rotation: 0 },
  { kind: "arc", cx: 0, cy: 0, r: 1, startAngle: 0, endAngle: 1 },
];

afterEach(() => vi.unstubAllGlobals());

function failure(promise: Promise<unknown>): Promise<Error> {
  return promise.then(
    () => {
      throw new Error("expected a failure");
    },
    (error: unknown) => error as Error,
  );
}

/** A worker that runs the real main module, or fails the way the test says. */
function worker(mode: "real" | "error-event" | "not-ok"): GeometryWorker & { terminations: number } {
  const listeners: Record<string, ((event: never) => void)[]> = { message: [], error: [] };
  return {
    terminations: 0,
    postMessage({ blob }) {
      if (mode === "error-event") {
        setTimeout(() => listeners.error!.forEach((listener) => listener({ message: "", preventDefault() {} } as never)));
        return;
      }
      if (mode === "not-ok") {
        setTimeout(() => listeners.message!.forEach((listener) => listener({ data: { ok: false, error: "broken" } } as never)));
        return;
      }
      void decodeInWorker(blob).then(({ answer }) => listeners.message!.forEach((listener) => listener({ data: answer } as never)));
    },
    terminate() {
      this.terminations += 1;
    },
    addEventListener(type: string, listener: (event: never) => void) {
      listeners[type]!.push(listener);
    },
  };
}

describe("geometry files", () => {
  it("round-trips gzip-compressed, in a worker with the entities packed and on the page", async () => {
    const encoded = await encodeGeometryFile(entities);
    expect(encoded.compressed).toBe(true);
    expect(encoded.blob.type).toBe("");
    expect(encoded.encodedBytes).toBe(encoded.blob.size);
    expect(encoded.rawBytes).toBe(new TextEncoder().encode(JSON.stringify({ schemaVersion: 1, kind: "zunta-vector-geometry", entities })).length);
    const onPage = await decodeGeometryBlob(encoded.blob);
    expect(onPage).toMatchObject({ envelope: { schemaVersion: 1, kind: "zunta-vector-geometry", entities }, usedCompression: true });
    const used = worker("real");
    const decoded = await decodeGeometryFile(encoded.blob, { workerFactory: () => used });
    expect(decoded).toMatchObject({ envelope: { schemaVersion: 1, kind: "zunta-vector-geometry", entities }, usedCompression: true, offMainThread: true });
    expect(used.terminations).toBe(1);
  });

  it("writes plain JSON without compression streams, and a page with them still reads it", async () => {
    vi.stubGlobal("CompressionStream", undefined);
    const plain = await encodeGeometryFile(entities);
    expect(plain).toMatchObject({ compressed: false, rawBytes: plain.blob.size, encodedBytes: plain.blob.size });
    expect(plain.blob.type).toBe("application/json");
    expect((await decodeGeometryBlob(plain.blob)).usedCompression).toBe(false);
    vi.unstubAllGlobals();
    const read = await decodeGeometryBlob(plain.blob);
    expect(read).toMatchObject({ usedCompression: false, envelope: { entities } });
    expect(read.decompressMs).toBeGreaterThanOrEqual(0);
    expect(read.parseMs).toBeGreaterThanOrEqual(0);
  });

  it.each([
    [{ schemaVersion: 1, kind: "altro", entities: [] }, "Formato asset geometria non riconosciuto (kind: altro)."],
    [{ schemaVersion: 1, entities: [] }, "Formato asset geometria non riconosciuto (kind: n/d)."],
  ])("refuses a file of another kind, in the worker's road as on the page", async (envelope, message) => {
    const blob = new Blob([JSON.stringify(envelope)]);
    expect((await failure(decodeGeometryBlob(blob))).message).toBe(message);
    expect((await failure(decodeGeometryFile(blob, { workerFactory: () => worker("real") }))).message).toBe(message);
  });

  it.each(["error-event", "not-ok"] as const)("decodes on the page when the worker fails (%s)", async (mode) => {
    const { blob } = await encodeGeometryFile(entities);
    const used = worker(mode);
    const decoded = await decodeGeometryFile(blob, { workerFactory: () => used });
    expect(decoded).toMatchObject({ offMainThread: false, envelope: { entities } });
    expect(used.terminations).toBe(1);
    const unstartable = await decodeGeometryFile(blob, { workerFactory: () => { throw new Error("no worker"); } });
    expect(unstartable.offMainThread).toBe(false);
  });

  it("passes a JSON syntax error on unchanged", async () => {
    const error = await failure(decodeGeometryBlob(new Blob(["{ not json"])));
    expect(error).toBeInstanceOf(SyntaxError);
  });

  it("has the worker answer a file without an entity list as it is, nothing packed", async () => {
    const { answer } = await decodeInWorker(new Blob([JSON.stringify({ kind: "zunta-vector-geometry" })]));
    expect(answer).toMatchObject({ ok: true, envelope: { kind: "zunta-vector-geometry" } });
    expect((answer as Extract<GeometryDecodeAnswer, { ok: true }>).packed).toBeUndefined();
  });
});

describe("dataUrlToFile", () => {
  it("decodes base64 and percent-encoded data URLs in place, with their type or the one given", async () => {
    const png = await dataUrlToFile("data:image/png;base64,iVBORw0KGgo=", null, "logo");
    expect([png.name, png.type, [...new Uint8Array(await png.arrayBuffer())]]).toEqual(["logo", "image/png", [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]]);
    const text = await dataUrlToFile("data:,ciao%20%C3%A8", "text/plain");
    expect([text.name, text.type, await text.text()]).toEqual(["drawing", "text/plain", "ciao è"]);
    // Characters left unescaped, one outside the basic plane among them, and a lone "%".
    const svg = await dataUrlToFile("data:image/svg+xml,<svg>🏠 100%25 a%b</svg>");
    expect([svg.type, await svg.text()]).toEqual(["image/svg+xml", "<svg>🏠 100% a%b</svg>"]);
  });

  it.each(["http://example.com/logo.png", "blob:http://localhost/4b1d", "javascript:alert(1)", ""])("refuses %s without any request", async (address) => {
    const fetch = vi.fn();
    vi.stubGlobal("fetch", fetch);
    expect(await failure(dataUrlToFile(address))).toBeInstanceOf(NotADataUrlError);
    expect(fetch).not.toHaveBeenCalled();
  });
});
