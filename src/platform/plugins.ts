// Page bindings of the shell's platform plugins. Loaded on demand by the desktop build only; the
// bridge under them stays a chunk of its own.
import { loadBridge } from "./runtimeInfo";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
  defaultPath?: string;
  title?: string;
}

export interface SaveDialogOptions {
  filters?: DialogFilter[];
  defaultPath?: string;
  title?: string;
}

async function invoke(cmd: string, args?: Record<string, unknown> | Uint8Array, headers?: Record<string, string>) {
  const bridge = await loadBridge();
  return bridge.invoke<unknown>(cmd, args, { headers });
}

function unexpected(cmd: string, answer: unknown): Error {
  return new Error(`${cmd} answered ${JSON.stringify(answer) ?? typeof answer}`);
}

const isPath = (value: unknown): value is string => typeof value === "string" && value !== "";

export async function getVersion(): Promise<string> {
  const answer = await invoke("plugin:app|version");
  if (typeof answer !== "string") throw unexpected("plugin:app|version", answer);
  return answer;
}

/** The picked paths become readable by `readFile`; cancelling answers null. */
export async function openDialog(options: OpenDialogOptions): Promise<string | string[] | null> {
  const answer = await invoke("plugin:dialog|open", { ...options });
  if (answer === null || isPath(answer)) return answer;
  if (options.multiple && Array.isArray(answer) && answer.every(isPath)) return answer;
  throw unexpected("plugin:dialog|open", answer);
}

/** The chosen path becomes writable by `writeFile`; cancelling answers null. */
export async function saveDialog(options: SaveDialogOptions): Promise<string | null> {
  const answer = await invoke("plugin:dialog|save", { ...options });
  if (answer === null || isPath(answer)) return answer;
  throw unexpected("plugin:dialog|save", answer);
}

export async function readFile(path: string): Promise<Uint8Array<ArrayBuffer>> {
  const answer = await invoke("plugin:fs|read_file", { path });
  if (!(answer instanceof ArrayBuffer)) throw unexpected("plugin:fs|read_file", answer);
  return new Uint8Array(answer);
}

/** Replaces the file whole. */
export async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  await invoke("plugin:fs|write_file", bytes, { path: encodeURIComponent(path) });
}

export async function openUrl(url: string): Promise<void> {
  await invoke("plugin:opener|open_url", { url });
}

/** What `plugin:updater|check` answers when a newer version is offered. */
export interface UpdateOffer {
  /** The native handle, released with `closeResource`. */
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string;
}

export type UpdateEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

const isText = (value: unknown): value is string => typeof value === "string";

/** The offered update, or null when the installed version is the newest. */
export async function checkUpdate(): Promise<UpdateOffer | null> {
  const answer = await invoke("plugin:updater|check", {});
  if (answer === null) return null;
  if (typeof answer !== "object") throw unexpected("plugin:updater|check", answer);
  const offer = answer as Partial<Record<keyof UpdateOffer, unknown>>;
  if (
    !Number.isInteger(offer.rid) ||
    !isText(offer.currentVersion) ||
    !isText(offer.version) ||
    !(offer.date === null || isText(offer.date)) ||
    !isText(offer.body)
  ) {
    throw unexpected("plugin:updater|check", answer);
  }
  return offer as UpdateOffer;
}

/** Downloads, checks and installs the offered update; its events arrive in order. */
export async function downloadAndInstallUpdate(rid: number, onEvent: (event: UpdateEvent) => void): Promise<void> {
  const bridge = await loadBridge();
  const channel = new bridge.Channel<UpdateEvent>(onEvent);
  try {
    await bridge.invoke("plugin:updater|download_and_install", { rid, onEvent: channel });
  } finally {
    // The answer and the channel's messages travel separately: let late messages still arrive.
    setTimeout(() => channel.close(), CHANNEL_GRACE_MS);
  }
}

const CHANNEL_GRACE_MS = 5_000;

/** Releases a native handle (an offered update). */
export async function closeResource(rid: number): Promise<void> {
  await invoke("plugin:resources|close", { rid });
}

/** Closes the window as its close button does and starts the program again. */
export async function restartProgram(): Promise<void> {
  await invoke("plugin:process|restart", {});
}
