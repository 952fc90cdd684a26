// The geometry decode worker's main module: gzip (or plain text), JSON, then the entities packed
// for the page. It does not look at the kind: the page does.
import { packEntities, packedTransfer } from "./entityPacking";
import { readGeometryText } from "./geometryFile";
import type { GeometryDecodeAnswer, GeometryDecodeRequest } from "./geometryWorkerMessages";

export async function decodeInWorker(blob: Blob): Promise<{ answer: GeometryDecodeAnswer; transfer: Transferable[] }> {
  const started = performance.now();
  const { text, usedCompression } = await readGeometryText(blob, typeof DecompressionStream === "function");
  const read = performance.now();
  const parsed: unknown = JSON.parse(text);
  const done = performance.now();
  const envelope = parsed as Record<string, unknown>;
  if (typeof parsed !== "object" || parsed === null || !Array.isArray(envelope.entities)) {
    // Nothing to pack: the page finds out what it is.
    return { answer: { ok: true, envelope, decompressMs: read - started, parseMs: done - read, usedCompression }, transfer: [] };
  }
  const packed = packEntities(envelope.entities as unknown[]);
  return {
    answer: { ok: true, envelope: { ...envelope, entities: [] }, packed, decompressMs: read - started, parseMs: done - read, usedCompression },
    transfer: packedTransfer(packed),
  };
}

export async function onMessage(message: unknown, post: (answer: GeometryDecodeAnswer, transfer: Transferable[]) => void): Promise<void> {
  try {
    const blob = (message as Partial<GeometryDecodeRequest> | null)?.blob;
    if (!(blob instanceof Blob)) throw new Error("no geometry file was sent");
    const { answer, transfer } = await decodeInWorker(blob);
    post(answer, transfer);
  } catch (error) {
    post({ ok: false, error: error instanceof Error ? error.message : String(error) }, []);
  }
}

const scope = globalThis as unknown as { postMessage(message: unknown, transfer?: Transferable[]): void };

/** Called by the worker's entry for every message, in the order they came. */
export function handleMessage(event: MessageEvent): void {
  void onMessage(event.data, (answer, transfer) => scope.postMessage(answer, transfer));
}
