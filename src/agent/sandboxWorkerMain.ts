// The sandbox worker's main module: hands the pool's messages to the runner and posts its answers.
import { loadQuickJsEngine } from "./sandboxEngine";
import type { WorkerToPool } from "./sandboxProtocol";
import { createSandboxRunner } from "./sandboxRunner";

const scope = globalThis as unknown as { postMessage(message: WorkerToPool): void };

const runner = createSandboxRunner({ post: (message) => scope.postMessage(message), loadEngine: loadQuickJsEngine });

export function handleMessage(event: MessageEvent): void {
  runner.handleMessage(event.data);
}
