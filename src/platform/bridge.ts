// Page side of the desktop command bridge: commands over fetch, channels via __zuntaIpcDeliver.
import { desktopFlag } from "./desktopFlag";

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

const JSON_TYPE = "application/json";
const BYTES_TYPE = "application/octet-stream";

function describe(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

function mediaType(header: string | null): string {
  return (header ?? "").split(";", 1)[0]?.trim().toLowerCase() ?? "";
}

function requestBody(args: InvokeArgs | undefined): { type: string; body: BodyInit } {
  if (args instanceof ArrayBuffer) return { type: BYTES_TYPE, body: args };
  if (args instanceof Uint8Array) {
    // fetch refuses views over a SharedArrayBuffer; copy those, send the rest as they are.
    const bytes = args.buffer instanceof ArrayBuffer ? args : new Uint8Array(args);
    return { type: BYTES_TYPE, body: bytes as Uint8Array<ArrayBuffer> };
  }
  return { type: JSON_TYPE, body: JSON.stringify(args ?? {}) };
}

async function errorText(response: Response): Promise<string> {
  const text = await response.text();
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value === "string") return value;
  } catch {
    // Not JSON: fall through to the raw text.
  }
  return text;
}

async function call<T>(cmd: string, args: InvokeArgs | undefined, options: InvokeOptions): Promise<T> {
  const flag = desktopFlag();
  if (!flag) throw "the desktop bridge is not available";
  const { type, body } = requestBody(args);
  const headers = new Headers(options.headers);
  headers.set("Content-Type", type);

  let response: Response;
  try {
    response = await fetch(flag.ipc + encodeURIComponent(cmd), { method: "POST", headers, body });
  } catch (e) {
    throw `command ${cmd} could not be sent: ${describe(e)}`;
  }
  if (response.status === 400) throw await errorText(response);
  if (response.status !== 200) throw `command ${cmd} failed with HTTP status ${response.status}`;

  const answered = mediaType(response.headers.get("Content-Type"));
  if (answered === BYTES_TYPE) return (await response.arrayBuffer()) as T;
  if (answered === JSON_TYPE) return JSON.parse(await response.text()) as T;
  throw `command ${cmd} answered an unexpected content type "${answered}"`;
}

/**
 * Runs a shell command. Rejects with a string: the command's error text on 400, a description of
 * the failure otherwise.
 */
export function invoke<T>(cmd: string, args?: InvokeArgs, options: InvokeOptions = {}): Promise<T> {
  return call<T>(cmd, args, options).catch((e: unknown) => {
    throw typeof e === "string" ? e : `command ${cmd} failed: ${describe(e)}`;
  });
}

type Handler<T> = (message: T) => void;

// Live channels by id, each with its private receiving end.
const channels = new Map<number, (seq: number, message: string) => void>();

function freshId(): number {
  const word = new Uint32Array(1);
  for (;;) {
    crypto.getRandomValues(word);
    const id = word[0] ?? 0;
    if (id !== 0 && !channels.has(id)) return id;
  }
}

/** A stream of messages from the shell, passed to a command inside its JSON arguments. */
export class Channel<T = unknown> {
  readonly id: number = freshId();
  #handler: Handler<T> | undefined;
  #next = 0;
  // Messages past a gap, keyed by seq, until the gap fills.
  #early = new Map<number, { value: T } | undefined>();
  // Messages in order that no handler has seen yet.
  #ready: T[] = [];
  #flushing = false;
  readonly #receiver = (seq: number, message: string): void => this.#receive(seq, message);

  constructor(onmessage?: Handler<T>) {
    this.#handler = onmessage;
    channels.set(this.id, this.#receiver);
  }

  get onmessage(): Handler<T> | undefined {
    return this.#handler;
  }

  set onmessage(handler: Handler<T> | undefined) {
    this.#handler = handler;
    this.#flush();
  }

  /** Forgets the channel: later messages for its id are refused and the id may be reused. */
  close(): void {
    if (channels.get(this.id) === this.#receiver) channels.delete(this.id);
  }

  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }

  #receive(seq: number, message: string): void {
    if (seq < this.#next || this.#early.has(seq)) return;
    let entry: { value: T } | undefined;
    try {
      entry = { value: JSON.parse(message) as T };
    } catch (e) {
      // Keep its place so the messages after it still flow.
      console.error(`channel ${this.id}: message ${seq} is not JSON`, e);
    }
    this.#early.set(seq, entry);
    while (this.#early.has(this.#next)) {
      const ready = this.#early.get(this.#next);
      this.#early.delete(this.#next);
      this.#next += 1;
      if (ready) this.#ready.push(ready.value);
    }
    this.#flush();
  }

  #flush(): void {
    if (this.#flushing) return;
    this.#flushing = true;
    try {
      while (this.#handler && this.#ready.length > 0) {
        const message = this.#ready.shift() as T;
        try {
          this.#handler(message);
        } catch (e) {
          console.error(`channel ${this.id}: message handler failed`, e);
        }
      }
    } finally {
      this.#flushing = false;
    }
  }
}

declare global {
  var __zuntaIpcDeliver: (id: number, seq: number, message: string) => boolean;
}

globalThis.__zuntaIpcDeliver = (id: number, seq: number, message: string): boolean => {
  const receive = typeof id === "number" ? channels.get(id) : undefined;
  if (!receive) return false;
  if (Number.isSafeInteger(seq) && seq >= 0 && typeof message === "string") receive(seq, message);
  return true;
};
