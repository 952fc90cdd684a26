// The geometry decode worker's entry: its language table first, then the main module; a main
// module that cannot be loaded answers the page with a failure, which then decodes on its own.
import { startTranslatedWorker } from "../i18n/worker";

const scope = globalThis as unknown as { postMessage(message: unknown): void };

void startTranslatedWorker(() => import("./geometryDecodeWorkerMain"), {
  onStartFailure: (error) => scope.postMessage({ ok: false, error: error instanceof Error ? error.message : String(error) }),
});
