// The vector-geometry file: a drawing's entities as one JSON envelope, gzip-compressed where the
// page has compression streams. Readers try gzip first and fall back to plain text. Decoding runs
// in a worker of its own when the page has workers, on the page otherwise or when the worker fails;
// the worker's entities come back packed and are made into records between frames.
import { languageWorkerName, translate } from "../i18n";
import { isPackedEntities, unpackEntitiesInSlices } from "./entityPacking";
import type { GeometryDecodeAnswer, GeometryDecodeRequest } from "./geometryWorkerMessages";
import type { VectorEntity } from "./types";

export const GEOMETRY_KIND = "zunta-vector-geometry";
export const GEOMETRY_FILE_NAME = "geometry.json.gz";
export const GEOMETRY_FILE_TYPE = "application/json";

export interface GeometryEnvelope {
  schemaVersion: number;
  kind: string;
  /** Entity indices of deletions refer to this order. */
  entities: VectorEntity[];
  [key: string]: unknown;
}

export interface EncodedGeometry {
  blob: Blob;
  compressed: boolean;
  rawBytes: number;
  encodedBytes: number;
}

export interface DecodedGeometry {
  envelope: GeometryEnvelope;
  decompressMs: number;
  parseMs: number;
  usedCompression: boolean;
}

function hasCompressionStreams(): boolean {
  return typeof CompressionStream === "function" && typeof DecompressionStream === "function";
}

export async function encodeGeometryFile(entities: readonly VectorEntity[]): Promise<EncodedGeometry> {
  const bytes = new TextEncoder().encode(JSON.stringify({ schemaVersion: 1, kind: GEOMETRY_KIND, entities }));
  if (!hasCompressionStreams()) {
    return { blob: new Blob([bytes], { type: GEOMETRY_FILE_TYPE }), compressed: false, rawBytes: bytes.length, encodedBytes: bytes.length };
  }
  const blob = await new Response(new Blob([bytes]).stream().pipeThrough(new CompressionStream("gzip"))).blob();
  return { blob, compressed: true, rawBytes: bytes.length, encodedBytes: blob.size };
}

/** The file's text: through gzip when asked and that works, else as it is. */
export async function readGeometryText(blob: Blob, tryGzip: boolean): Promise<{ text: string; usedCompression: boolean }> {
  if (tryGzip) {
    try {
      return { text: await new Response(blob.stream().pipeThrough(new DecompressionStream("gzip"))).text(), usedCompression: true };
    } catch {
      // Not gzip: a page without compression streams wrote it as plain JSON.
    }
  }
  return { text: await blob.text(), usedCompression: false };
}

function checkedEnvelope(value: unknown): GeometryEnvelope {
  const kind = typeof value === "object" && value !== null ? (value as { kind?: unknown }).kind : undefined;
  if (kind !== GEOMETRY_KIND) {
    const named = kind === undefined || kind === null ? translate("n/d") : typeof kind === "string" ? kind : JSON.stringify(kind);
    throw new Error(translate("Formato asset geometria non riconosciuto (kind: {0}).", [named]));
  }
  return value as GeometryEnvelope;
}

/** Decoding on the page. */
export async function decodeGeometryBlob(blob: Blob): Promise<DecodedGeometry> {
  const started = performance.now();
  const { text, usedCompression } = await readGeometryText(blob, hasCompressionStreams());
  const read = performance.now();
  const parsed: unknown = JSON.parse(text);
  const done = performance.now();
  return { envelope: checkedEnvelope(parsed), decompressMs: read - started, parseMs: done - read, usedCompression };
}

/** What decoding needs of a worker; a real `Worker` is one. */
export interface GeometryWorker {
  postMessage(message: GeometryDecodeRequest): void;
  terminate(): void;
  addEventListener(type: "message", listener: (event: MessageEvent<GeometryDecodeAnswer>) => void): void;
  addEventListener(type: "error", listener: (event: ErrorEvent) => void): void;
}

export type GeometryWorkerFactory = () => GeometryWorker;

export function createGeometryDecodeWorker(): GeometryWorker {
  return new Worker(new URL("./geometryDecodeWorker.ts", import.meta.url), { type: "module", name: languageWorkerName() });
}

function inWorker(blob: Blob, factory: GeometryWorkerFactory): Promise<DecodedGeometry> {
  return new Promise<GeometryDecodeAnswer>((resolve, reject) => {
    const worker = factory();
    let settled = false;
    const end = () => {
      settled = true;
      worker.terminate();
    };
    worker.addEventListener("message", (event) => {
      if (settled) return;
      end();
      resolve(event.data);
    });
    worker.addEventListener("error", (event) => {
      if (settled) return;
      end();
      event.preventDefault?.();
      reject(new Error(event.message || "geometryDecodeWorker failed"));
    });
    worker.postMessage({ blob });
  }).then(async (answer) => {
    if (!answer || answer.ok !== true) throw new Error(answer && answer.ok === false ? answer.error : "geometryDecodeWorker failed");
    const envelope = checkedEnvelope(answer.envelope);
    if (answer.packed !== undefined) {
      if (!isPackedEntities(answer.packed)) throw new Error("geometryDecodeWorker failed");
      envelope.entities = await unpackEntitiesInSlices(answer.packed);
    }
    return { envelope, decompressMs: answer.decompressMs, parseMs: answer.parseMs, usedCompression: answer.usedCompression };
  });
}

/**
 * Decoding in a worker, one per file; any failure there (starting it included) is followed by
 * decoding on the page, whose result or failure is the answer.
 */
export async function decodeGeometryFile(
  blob: Blob,
  options: { workerFactory?: GeometryWorkerFactory | null } = {},
): Promise<DecodedGeometry & { offMainThread: boolean }> {
  const factory = options.workerFactory === undefined ? (typeof Worker === "function" ? createGeometryDecodeWorker : null) : options.workerFactory;
  if (factory) {
    try {
      return { ...(await inWorker(blob, factory)), offMainThread: true };
    } catch {
      // The page decodes it instead.
    }
  }
  return { ...(await decodeGeometryBlob(blob)), offMainThread: false };
}
