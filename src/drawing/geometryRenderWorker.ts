// The geometry render worker's entry: its language table first, then the main module. A main
// module that cannot be loaded surfaces as the worker's error event.
import { startTranslatedWorker } from "../i18n/worker";

void startTranslatedWorker(() => import("./geometryRenderWorkerMain"));
