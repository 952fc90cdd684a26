// The DXF import worker's main module: one import per worker. The parse runs without a signal
// (the page ends the worker to cancel); the normalised drawing goes back with its entities packed.
import { normalizeVectorResultPacked } from "./drawingRecord";
import { DxfLimitError, DxfSizeLimitError, parseDxfFile } from "./dxfImport";
import type { DxfImportAnswer, DxfImportErrorCode, DxfImportRequest } from "./dxfWorkerMessages";
import { packedTransfer } from "./entityPacking";

export type PostAnswer = (message: DxfImportAnswer, transfer?: Transferable[]) => void;

function codeOf(error: unknown): DxfImportErrorCode {
  if (error instanceof DxfLimitError) return "limit_expansion";
  if (error instanceof DxfSizeLimitError) return "limit_output";
  return "failed";
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export async function onMessage(message: unknown, post: PostAnswer): Promise<void> {
  const request = message as Partial<DxfImportRequest> | null;
  if (request === null || typeof request !== "object" || request.type !== "import") return;
  const id = typeof request.id === "number" ? request.id : 1;
  try {
    const result = await parseDxfFile(request.file as File, { maxUnits: typeof request.maxUnits === "number" ? request.maxUnits : Infinity });
    const { drawing, packed } = normalizeVectorResultPacked(result);
    post({ type: "done", id, result: drawing, packed }, packedTransfer(packed));
  } catch (error) {
    post({ type: "error", id, code: codeOf(error), message: messageOf(error) });
  }
}

const scope = globalThis as unknown as { postMessage(message: unknown, transfer?: Transferable[]): void };

/** Called by the worker's entry for every message, in the order they came. */
export function handleMessage(event: MessageEvent): void {
  void onMessage(event.data, (answer, transfer) => scope.postMessage(answer, transfer ?? []));
}
