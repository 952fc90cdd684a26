// Every DXF the page imports is read here: in a worker of its own when the platform has workers,
// on the page otherwise, always within the size cap and a work budget. The worker's answer comes
// back packed and is made into records between frames.
import { languageWorkerName } from "../i18n";
import { normalizeImportResult } from "./drawingRecord";
import {
  DxfImportCancelled,
  DxfLimitError,
  DXF_MAX_BYTES,
  dxfLimitError,
  DxfSizeLimitError,
  dxfSizeLimitError,
  parseDxfFile,
} from "./dxfImport";
import type { DxfImportAnswer, DxfImportRequest } from "./dxfWorkerMessages";
import { isPackedEntities, unpackEntitiesInSlices } from "./entityPacking";
import type { Drawing } from "./types";

/** What the import needs of a worker; a real `Worker` is one. */
export interface DxfWorker {
  postMessage(message: DxfImportRequest): void;
  terminate(): void;
  addEventListener(type: "message", listener: (event: MessageEvent<DxfImportAnswer>) => void): void;
  addEventListener(type: "error", listener: (event: ErrorEvent) => void): void;
}

export type DxfWorkerFactory = () => DxfWorker;

/** A new module worker running the DXF import, named for the interface language. */
export function createDxfImportWorker(): DxfWorker {
  return new Worker(new URL("./dxfImportWorker.ts", import.meta.url), { type: "module", name: languageWorkerName() });
}

/** The page's DXF workers, or none where the page has no workers. */
export function defaultDxfWorkerFactory(): DxfWorkerFactory | null {
  return typeof Worker === "function" ? createDxfImportWorker : null;
}

export interface ImportDxfOptions {
  maxUnits?: number;
  signal?: AbortSignal;
  /** Undefined: the page's workers where it has them; null: on the page. */
  workerFactory?: DxfWorkerFactory | null;
}

/** Through one worker: the normalised drawing, or the worker's failure. */
export function runDxfImportWorker(file: File, options: ImportDxfOptions & { workerFactory: DxfWorkerFactory }): Promise<Drawing> {
  const { signal, workerFactory } = options;
  const maxUnits = options.maxUnits ?? Infinity;
  return new Promise<Drawing>((resolve, reject) => {
    const worker = workerFactory();
    let finished = false;
    const finish = () => {
      finished = true;
      signal?.removeEventListener("abort", onAbort);
      worker.terminate();
    };
    const onAbort = () => {
      if (finished) return;
      finish();
      reject(new DxfImportCancelled());
    };
    signal?.addEventListener("abort", onAbort, { once: true });
    worker.addEventListener("message", (event) => {
      if (finished) return;
      const answer = event.data as DxfImportAnswer | null;
      if (answer?.type === "done") {
        finish();
        if (!isPackedEntities(answer.packed)) {
          reject(new Error("dxfImportWorker failed"));
          return;
        }
        unpackEntitiesInSlices(answer.packed, { signal }).then(
          (entities) => resolve({ ...answer.result, vectorEntities: entities }),
          () => reject(new DxfImportCancelled()),
        );
      } else if (answer?.type === "error") {
        finish();
        if (answer.code === "limit_expansion") reject(answer.message ? new DxfLimitError(answer.message) : dxfLimitError(file.name, maxUnits));
        else if (answer.code === "limit_output") reject(answer.message ? new DxfSizeLimitError(answer.message) : dxfSizeLimitError(file.name));
        else reject(new Error(String(answer.message)));
      }
    });
    worker.addEventListener("error", (event) => {
      if (finished) return;
      finish();
      event.preventDefault?.();
      reject(new Error(event.message || "dxfImportWorker failed"));
    });
    worker.postMessage({ type: "import", id: 1, file, maxUnits });
  });
}

/** A DXF as a normalised drawing, in a worker where there is one; a file over the cap is refused unread. */
export async function importDxf(file: File, options: ImportDxfOptions = {}): Promise<Drawing> {
  const { maxUnits, signal } = options;
  if (signal?.aborted) throw new DxfImportCancelled();
  if (file.size > DXF_MAX_BYTES) throw dxfSizeLimitError(file.name);
  const workerFactory = options.workerFactory === undefined ? defaultDxfWorkerFactory() : options.workerFactory;
  if (workerFactory) return runDxfImportWorker(file, { maxUnits, signal, workerFactory });
  try {
    return normalizeImportResult(await parseDxfFile(file, { maxUnits, signal }));
  } catch (error) {
    if (error instanceof DxfLimitError) throw error;
    if (signal?.aborted) throw new DxfImportCancelled();
    throw error;
  }
}
