// The first-use guides' preferences on this device (`zunta-help-guides`), and the guides seen in
// this opening of the program. A save that fails keeps the choice in memory for this page.

export const GUIDE_PREFS_KEY = "zunta-help-guides";
const MAX_DISMISSED = 100;
const MAX_ID_LENGTH = 60;

export interface GuidePrefs {
  v: 1;
  enabled: boolean;
  dismissed: readonly string[];
}

export const DEFAULT_GUIDE_PREFS: GuidePrefs = Object.freeze({ v: 1, enabled: true, dismissed: Object.freeze([]) });

/** Anything but a version-1 object reads as the default; `enabled` is off only when stored as false. */
export function parseGuidePrefs(raw: string | null): GuidePrefs {
  let value: unknown;
  try {
    value = raw === null ? null : JSON.parse(raw);
  } catch {
    return DEFAULT_GUIDE_PREFS;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value) || (value as { v?: unknown }).v !== 1) return DEFAULT_GUIDE_PREFS;
  const stored = value as { enabled?: unknown; dismissed?: unknown };
  const dismissed: string[] = [];
  if (Array.isArray(stored.dismissed)) {
    for (const id of stored.dismissed) {
      if (dismissed.length >= MAX_DISMISSED) break;
      if (typeof id === "string" && id.length > 0 && id.length <= MAX_ID_LENGTH && !dismissed.includes(id)) dismissed.push(id);
    }
  }
  return { v: 1, enabled: stored.enabled !== false, dismissed };
}

export interface GuidePrefsStore {
  read(): GuidePrefs;
  /** Applies the change, keeps it in memory and tries to store it; false when storing failed. */
  update(change: (prefs: GuidePrefs) => GuidePrefs): boolean;
  subscribe(listener: () => void): () => void;
  /** Whether the last save failed. */
  saveFailed(): boolean;
  /** Reads the stored value again (another window changed it). */
  reload(): void;
}

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;

export function createGuidePrefsStore(storage: () => Storage | null): GuidePrefsStore {
  const listeners = new Set<() => void>();
  let current: GuidePrefs | null = null;
  let failed = false;
  const notify = () => listeners.forEach((listener) => listener());
  const readStored = (): GuidePrefs => {
    try {
      return parseGuidePrefs(storage()?.getItem(GUIDE_PREFS_KEY) ?? null);
    } catch {
      return DEFAULT_GUIDE_PREFS;
    }
  };
  return {
    read() {
      current ??= readStored();
      return current;
    },
    update(change) {
      const next = parseGuidePrefs(JSON.stringify(change(this.read())));
      current = next;
      try {
        const target = storage();
        if (!target) throw new Error("no storage");
        target.setItem(GUIDE_PREFS_KEY, JSON.stringify(next));
        failed = false;
      } catch {
        failed = true;
      }
      notify();
      return !failed;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    saveFailed: () => failed,
    reload() {
      current = readStored();
      notify();
    },
  };
}

const pageStorage = (): Storage | null => {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
};

export const guidePrefs: GuidePrefsStore = createGuidePrefsStore(pageStorage);

/** Reloads the preferences when another window changes them; gives the way to stop. */
export function watchOtherWindows(store: GuidePrefsStore = guidePrefs, target: Pick<Window, "addEventListener" | "removeEventListener"> = window): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === GUIDE_PREFS_KEY) store.reload();
  };
  target.addEventListener("storage", onStorage);
  return () => target.removeEventListener("storage", onStorage);
}

// The guides seen in this opening of the program.
const seen = new Set<string>();
export const seenGuides = {
  has: (id: string) => seen.has(id),
  add: (id: string) => void seen.add(id),
  clear: () => seen.clear(),
};

/** "Rivedi tutte le guide": guides on, none dismissed, none seen. */
export function reviewAllGuides(store: GuidePrefsStore = guidePrefs): boolean {
  seenGuides.clear();
  return store.update(() => ({ v: 1, enabled: true, dismissed: [] }));
}
