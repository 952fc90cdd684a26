// Workers for the router's tests: one that runs the real worker main in this thread, answering in
// later tasks as a worker does, and one that answers with a script.
import { createLayoutWorker } from "./cableLayoutWorkerMain";
import type { LayoutWorker } from "./cableLayout";
import type { DragRequest, LayoutRequest, PageRequest, WorkerAnswer } from "./protocol";

type Listener = (event: never) => void;

class ListenedWorker {
  readonly requests: PageRequest[] = [];
  terminated = false;
  private readonly listeners = new Map<string, Listener[]>();

  addEventListener(type: string, listener: Listener): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }

  /** Hands an event to the page's listeners, unless the worker was ended. */
  emit(type: "message" | "error" | "messageerror", event: object): void {
    if (this.terminated) return;
    for (const listener of this.listeners.get(type) ?? []) (listener as (event: object) => void)(event);
  }

  terminate(): void {
    this.terminated = true;
  }
}

/** The real worker main, in this thread. */
export class InProcessWorker extends ListenedWorker implements LayoutWorker {
  private readonly main = createLayoutWorker({
    post: (message) => setTimeout(() => this.emit("message", { data: structuredClone(message) })),
    now: () => performance.now(),
    later: (run) => setTimeout(() => this.terminated || run()),
  });

  postMessage(message: PageRequest): void {
    this.requests.push(message);
    const data = structuredClone(message);
    setTimeout(() => this.terminated || this.main.handleMessage({ data }));
  }
}

export type Script = (request: LayoutRequest, worker: ScriptedWorker) => void;

/** Answers each request as the script says. */
export class ScriptedWorker extends ListenedWorker implements LayoutWorker {
  constructor(private readonly script: Script) {
    super();
  }

  postMessage(message: PageRequest): void {
    this.requests.push(message);
    // Scripts answer layouts; a drag is answered as missing the base unless the script says more.
    if (message.type === "layout") setTimeout(() => this.script(message, this));
    else setTimeout(() => (this.onDrag ?? ((request) => this.answer({ type: "dragMiss", id: request.id })))(message, this));
  }

  onDrag: ((request: DragRequest, worker: ScriptedWorker) => void) | null = null;

  answer(message: WorkerAnswer): void {
    this.emit("message", { data: message });
  }
}
