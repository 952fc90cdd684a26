// The layout worker's entry: its language table first, then the main module; messages that come
// meanwhile wait their turn.
import { startTranslatedWorker } from "../i18n/worker";

void startTranslatedWorker(() => import("./cableLayoutWorkerMain"));
