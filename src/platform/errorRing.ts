// The last uncaught errors of this page, redacted, in memory only: support diagnostics show them to
// the user, and they leave the page only when the user attaches the diagnostics to a request.
import { redactMessage } from "./redact";

export const ERROR_RING_SIZE = 10;

export interface ErrorEntry {
  /** ISO time to the second, in UTC. */
  at: string;
  name: string;
  message: string;
}

declare global {
  interface Window {
    __zuntaErrorCapture?: boolean;
  }
}

const ring: ErrorEntry[] = [];

function field(error: unknown, key: "name" | "message"): unknown {
  try {
    return typeof error === "object" && error !== null ? (error as Record<string, unknown>)[key] : undefined;
  } catch {
    return undefined;
  }
}

function messageOf(error: unknown): string {
  const message = field(error, "message");
  if (typeof message === "string") return message;
  if (typeof error === "string") return error;
  try {
    return String(error);
  } catch {
    return "";
  }
}

function nameOf(error: unknown): string {
  const name = field(error, "name");
  return typeof name === "string" && /^[A-Za-z]{1,40}$/.test(name) ? name : "Error";
}

export function recordError(error: unknown, now: Date = new Date()): void {
  ring.push({ at: `${now.toISOString().slice(0, 19)}Z`, name: nameOf(error), message: redactMessage(messageOf(error)) });
  if (ring.length > ERROR_RING_SIZE) ring.splice(0, ring.length - ERROR_RING_SIZE);
}

export function recentErrors(): ErrorEntry[] {
  return ring.map((entry) => ({ ...entry }));
}

/** Records the window's uncaught errors and unhandled rejections; once per window. */
export function installErrorCapture(target: Window): void {
  if (target.__zuntaErrorCapture) return;
  target.addEventListener("error", (event) => recordError(event.error ?? { message: event.message }));
  target.addEventListener("unhandledrejection", (event) => recordError(event.reason));
  target.__zuntaErrorCapture = true;
}
