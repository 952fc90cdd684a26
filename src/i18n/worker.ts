// The entry of every module worker that shows texts: the runtime and English come with this
// module; the worker's own table and main module load first, and messages that arrive meanwhile
// wait in a queue and are handed over in the order they came.
import { loadInterfaceLanguage } from "./index";

export interface WorkerMain {
  handleMessage(event: MessageEvent): void;
}

/** The part of a worker's global scope the entry uses. */
export interface MessageScope {
  addEventListener(type: "message", listener: (event: MessageEvent) => void): void;
}

export interface TranslatedWorkerOptions {
  scope?: MessageScope;
  loadLanguage?: () => Promise<void>;
  /** Called instead of the thrown report when the main module cannot be loaded (to tell the page in a message). */
  onStartFailure?: (error: unknown) => void;
}

// Thrown from a task of its own, so the page's `error` listener on the worker sees it and a
// failing message does not keep the ones after it from their handler.
function reportLater(error: unknown): void {
  setTimeout(() => {
    throw error;
  });
}

/** Call once at the top of a worker's entry module, with a dynamic import of its main module. */
export function startTranslatedWorker(
  loadMain: () => Promise<WorkerMain>,
  options: TranslatedWorkerOptions = {},
): Promise<void> {
  // eslint-disable-next-line @typescript-eslint/no-unnecessary-type-assertion -- the native compiler of the type check needs it
  const scope = options.scope ?? (globalThis as unknown as MessageScope);
  const loadLanguage = options.loadLanguage ?? (() => loadInterfaceLanguage());
  const waiting: MessageEvent[] = [];
  let main: WorkerMain | undefined;

  const deliver = (event: MessageEvent) => {
    try {
      (main as WorkerMain).handleMessage(event);
    } catch (error) {
      reportLater(error);
    }
  };
  scope.addEventListener("message", (event) => (main ? deliver(event) : waiting.push(event)));

  // The main module may translate while it is evaluated, so it loads after the table.
  return loadLanguage()
    .then(loadMain)
    .then((loaded) => {
      main = loaded;
      for (const event of waiting.splice(0)) deliver(event);
    })
    .catch((error: unknown) => {
      waiting.length = 0;
      if (options.onStartFailure) options.onStartFailure(error);
      else reportLater(error);
    });
}
