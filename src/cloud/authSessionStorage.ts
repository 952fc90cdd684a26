// Where the backend client keeps the signed-in session (its keys begin with "sb-"): local storage
// when the user asked to stay signed in, this tab's session storage otherwise. When the browser
// refuses a write (storage full), the session falls back to the tab and then to memory, and the
// page says that the sign-in will not survive closing the app.

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface AuthSessionStorage extends KeyValueStorage {
  isRemembered(): boolean;
  /** Overrides the stored choice for the rest of the page's life, and stores it. */
  setRemembered(remembered: boolean): void;
  /** Some key is held only in memory, or only for this tab although the user asked to stay signed in. */
  isVolatile(): boolean;
  /** Called whenever `isVolatile` changes; answers the unsubscribe function. */
  subscribe(listener: () => void): () => void;
}

export const REMEMBER_KEY = "zunta-auth-remember";

/** Each source answers the browser's storage, or throws / answers nothing when it cannot be used. */
export interface StorageSources {
  local: () => KeyValueStorage | null | undefined;
  session: () => KeyValueStorage | null | undefined;
}

export function memoryStorage(): KeyValueStorage {
  const values = new Map<string, string>();
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, String(value)),
    removeItem: (key) => void values.delete(key),
  };
}

function resolveStorage(source: () => KeyValueStorage | null | undefined): KeyValueStorage {
  try {
    return source() ?? memoryStorage();
  } catch {
    // Disabled storage throws on access (SecurityError): the tab keeps what it can in memory.
    return memoryStorage();
  }
}

const browserSources: StorageSources = {
  local: () => (globalThis as { localStorage?: KeyValueStorage }).localStorage,
  session: () => (globalThis as { sessionStorage?: KeyValueStorage }).sessionStorage,
};

export function createAuthSessionStorage(sources: StorageSources = browserSources): AuthSessionStorage {
  let stores: { local: KeyValueStorage; session: KeyValueStorage } | null = null;
  const memory = new Map<string, string>();
  // Per storage, the keys whose removal failed: what is left there is stale and never read.
  const stale = new Map<KeyValueStorage, Set<string>>();
  const volatileKeys = new Set<string>();
  const listeners = new Set<() => void>();
  let rememberOverride: boolean | null = null;

  const storages = () => (stores ??= { local: resolveStorage(sources.local), session: resolveStorage(sources.session) });

  function staleKeys(storage: KeyValueStorage): Set<string> {
    let keys = stale.get(storage);
    if (!keys) stale.set(storage, (keys = new Set()));
    return keys;
  }

  function tryWrite(storage: KeyValueStorage, key: string, value: string): boolean {
    try {
      storage.setItem(key, value);
      staleKeys(storage).delete(key);
      return true;
    } catch {
      return false;
    }
  }

  function tryRemove(storage: KeyValueStorage, key: string): void {
    try {
      storage.removeItem(key);
      staleKeys(storage).delete(key);
    } catch {
      staleKeys(storage).add(key);
    }
  }

  function tryRead(storage: KeyValueStorage, key: string): string | null {
    if (staleKeys(storage).has(key)) return null;
    try {
      return storage.getItem(key);
    } catch {
      return null;
    }
  }

  function setVolatile(key: string, held: boolean): void {
    const before = volatileKeys.size > 0;
    if (held) volatileKeys.add(key);
    else volatileKeys.delete(key);
    if (before === volatileKeys.size > 0) return;
    for (const listener of [...listeners]) listener();
  }

  function isRemembered(): boolean {
    if (rememberOverride !== null) return rememberOverride;
    try {
      return storages().local.getItem(REMEMBER_KEY) !== "0";
    } catch {
      return true;
    }
  }

  return {
    getItem(key) {
      if (memory.has(key)) return memory.get(key)!;
      const { local, session } = storages();
      return tryRead(session, key) ?? tryRead(local, key);
    },

    setItem(key, value) {
      const { local, session } = storages();
      const remembered = isRemembered();
      const [wanted, other] = remembered ? [local, session] : [session, local];
      if (tryWrite(wanted, key, value)) {
        tryRemove(other, key);
        memory.delete(key);
        setVolatile(key, false);
        return;
      }
      tryRemove(local, key);
      if (remembered && tryWrite(session, key, value)) {
        memory.delete(key);
      } else {
        tryRemove(session, key);
        memory.set(key, value);
      }
      setVolatile(key, true);
    },

    removeItem(key) {
      const { local, session } = storages();
      memory.delete(key);
      tryRemove(local, key);
      tryRemove(session, key);
      setVolatile(key, false);
    },

    isRemembered,

    setRemembered(remembered) {
      rememberOverride = remembered;
      try {
        storages().local.setItem(REMEMBER_KEY, remembered ? "1" : "0");
      } catch {
        // The choice holds for this page's life anyway.
      }
    },

    isVolatile: () => volatileKeys.size > 0,

    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

/** The page's own: the backend client keeps its session here. */
export const authSessionStorage: AuthSessionStorage = createAuthSessionStorage();
