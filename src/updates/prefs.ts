// The update preferences in local storage ("zunta-update-prefs"), normalised when read; storage
// that refuses a write is ignored (the choice then lasts for the page's life).
import { pageLocalStorage } from "../platform/pageValues";

export const UPDATE_PREFS_KEY = "zunta-update-prefs";
export const UPDATE_CHANNELS = ["stable"] as const;
export type UpdateChannel = (typeof UPDATE_CHANNELS)[number];

export interface UpdatePrefs {
  v: 1;
  channel: UpdateChannel;
  autoCheck: boolean;
}

export interface PrefsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function normalizeUpdatePrefs(raw: unknown): UpdatePrefs {
  const value = typeof raw === "object" && raw !== null ? (raw as Record<string, unknown>) : {};
  const channel = UPDATE_CHANNELS.find((known) => known === value.channel) ?? "stable";
  return { v: 1, channel, autoCheck: typeof value.autoCheck === "boolean" ? value.autoCheck : true };
}

export function readUpdatePrefs(storage: PrefsStorage | null = pageLocalStorage()): UpdatePrefs {
  let raw: unknown = null;
  try {
    const text = storage?.getItem(UPDATE_PREFS_KEY);
    raw = text ? JSON.parse(text) : null;
  } catch {
    raw = null;
  }
  return normalizeUpdatePrefs(raw);
}

const listeners = new Set<() => void>();
let current: UpdatePrefs | null = null;

export function getUpdatePrefs(): UpdatePrefs {
  current ??= readUpdatePrefs();
  return current;
}

export function setUpdatePrefs(change: Partial<Omit<UpdatePrefs, "v">>, storage: PrefsStorage | null = pageLocalStorage()): UpdatePrefs {
  current = normalizeUpdatePrefs({ ...getUpdatePrefs(), ...change });
  try {
    storage?.setItem(UPDATE_PREFS_KEY, JSON.stringify(current));
  } catch {
    // Not kept beyond this page; nothing else depends on it.
  }
  for (const listener of [...listeners]) listener();
  return current;
}

export function subscribeUpdatePrefs(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
