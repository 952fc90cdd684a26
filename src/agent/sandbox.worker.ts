// The sandbox worker's entry: the language runtime first, then the main module; messages that
// arrive meanwhile wait and are handed over in order.
import { startTranslatedWorker } from "../i18n/worker";

void startTranslatedWorker(() => import("./sandboxWorkerMain"));
