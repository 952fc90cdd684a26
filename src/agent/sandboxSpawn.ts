// Starts sandbox workers for the pool: each one a module worker named for the interface language
// like every worker of the page, with a handle the pool drives.
import { languageWorkerName } from "../i18n";
import type { SandboxSpawn, SandboxWorkerHandle } from "./sandboxPool";

export function createSandboxSpawn(): SandboxSpawn {
  return (): SandboxWorkerHandle => {
    const worker = new Worker(new URL("./sandbox.worker.ts", import.meta.url), { type: "module", name: languageWorkerName() });
    return {
      post: (message) => worker.postMessage(message),
      onMessage: (listener) => worker.addEventListener("message", (event) => listener(event.data)),
      onError: (listener) => worker.addEventListener("error", (event) => listener(event)),
      // A web worker gives no exit notice.
      onExit: () => undefined,
      terminate: () => worker.terminate(),
    };
  };
}
