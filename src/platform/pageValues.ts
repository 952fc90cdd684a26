// The page's globals that may be missing (Node, tests) or refuse access: storage blocked by the
// browser's settings throws when touched.

/** What `read` answers, or null when it has nothing or throws. */
export function pageValue<T>(read: () => T | undefined | null): T | null {
  try {
    return read() ?? null;
  } catch {
    return null;
  }
}

/** The page's local storage, or null. */
export const pageLocalStorage = (): Storage | null => pageValue(() => globalThis.localStorage);
