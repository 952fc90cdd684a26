// The DXF import worker's entry: its language table first, then the main module; a main module
// that cannot be loaded is told to the page as a `startup` error.
import { startTranslatedWorker } from "../i18n/worker";

const scope = globalThis as unknown as { postMessage(message: unknown): void };

void startTranslatedWorker(() => import("./dxfImportWorkerMain"), {
  onStartFailure: (error) =>
    scope.postMessage({ type: "error", id: 1, code: "startup", message: error instanceof Error ? error.message : String(error) }),
});
