// What the sandbox pool on the page and the sandbox worker say to each other, the errors a script
// can end with, and the text measures both sides use. Messages are plain structured-clone records
// tagged by `t`.
import type { AgentLimits } from "./limits";

export type SandboxErrorKind =
  | "closed"
  | "invalid"
  | "cancelled"
  | "busy"
  | "queue-timeout"
  | "timeout"
  | "revoked"
  | "worker-crash"
  | "internal"
  | "syntax"
  | "error"
  | "oom"
  | "limit"
  | "never-settles"
  | "result-too-large"
  | "result-too-deep";

export interface SandboxRunStats {
  maxCopyChars: number;
  hostCalls: number;
  logCalls: number;
  ms: number;
  wasmBytes: number;
  wasmStderr: string[];
}

export interface SandboxErrorExtras {
  logs?: string[];
  stats?: SandboxRunStats;
  killed?: boolean;
}

export class SandboxError extends Error {
  readonly kind: SandboxErrorKind | (string & {});
  logs?: string[];
  stats?: SandboxRunStats;
  killed?: boolean;

  constructor(kind: SandboxErrorKind | (string & {}), message: string, extras: SandboxErrorExtras = {}) {
    super(message);
    this.name = "SandboxError";
    this.kind = kind;
    if (extras.logs !== undefined) this.logs = extras.logs;
    if (extras.stats !== undefined) this.stats = extras.stats;
    if (extras.killed !== undefined) this.killed = extras.killed;
  }
}

// ---- messages ---------------------------------------------------------------------------------

export interface InitMessage {
  t: "init";
  limits: AgentLimits;
}

export interface ExecMessage {
  t: "exec";
  execId: number;
  code: string;
  limits: AgentLimits;
  extraMethods: string[];
}

export type HostResultMessage =
  | { t: "hostResult"; execId: number; callId: number; ok: true; json: string }
  | { t: "hostResult"; execId: number; callId: number; ok: false; error: string };

export interface CancelMessage {
  t: "cancel";
  execId: number;
}

export type PoolToWorker = InitMessage | ExecMessage | HostResultMessage | CancelMessage;

export interface ReadyMessage {
  t: "ready";
  initMs: number;
  wasmBytes: number;
}

export interface FatalMessage {
  t: "fatal";
  error: string;
}

export interface HostCallMessage {
  t: "hostCall";
  execId: number;
  callId: number;
  method: string;
  argsJson: string;
}

interface DoneBase {
  t: "done";
  execId: number;
  recycle: boolean;
  logs: string[];
  logTruncated: boolean;
  stats: SandboxRunStats;
}

export type DoneMessage =
  | (DoneBase & { ok: true; resultJson: string })
  | (DoneBase & { ok: false; kind: SandboxErrorKind; error: string })
  // The answer to an `exec` while busy, and the last-resort failure answer.
  | { t: "done"; execId: number; ok: false; kind: "internal"; error: string; recycle: true };

export type SuccessfulDone = Extract<DoneMessage, { ok: true }>;

export type WorkerToPool = ReadyMessage | FatalMessage | HostCallMessage | DoneMessage;

export type SandboxMessage = PoolToWorker | WorkerToPool;

// ---- text measures ----------------------------------------------------------------------------

export { utf8Length } from "./snapshot";

/** The text unchanged when it has at most n UTF-16 code units, else its first n and "…". */
export function clipText(value: unknown, n: number): string {
  const text = String(value);
  return text.length <= n ? text : `${text.slice(0, n)}…`;
}

/** The deepest nesting of brackets and braces outside strings in a JSON text. */
export function jsonDepth(text: string): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i += 1) {
    const char = text[i];
    if (inString) {
      if (char === "\\") i += 1;
      else if (char === '"') inString = false;
    } else if (char === '"') inString = true;
    else if (char === "[" || char === "{") {
      depth += 1;
      if (depth > deepest) deepest = depth;
    } else if (char === "]" || char === "}") depth -= 1;
  }
  return deepest;
}
