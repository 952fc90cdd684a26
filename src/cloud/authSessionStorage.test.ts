import { describe, expect, it, vi } from "vitest";
import { createAuthSessionStorage, REMEMBER_KEY, type KeyValueStorage } from "./authSessionStorage";

const KEY = "sb-127-auth-token";

/** A browser storage that can be told to refuse writes (full), removals, or every access. */
class FakeStorage implements KeyValueStorage {
  readonly values = new Map<string, string>();
  full = false;
  refuseRemoval = false;
  broken = false;

  getItem(key: string): string | null {
    if (this.broken) throw new Error("SecurityError");
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.broken || this.full) throw new DOMException("quota", "QuotaExceededError");
    this.values.set(key, value);
  }
  removeItem(key: string): void {
    if (this.broken || this.refuseRemoval) throw new Error("refused");
    this.values.delete(key);
  }
}

function setup(options: { remembered?: string } = {}) {
  const local = new FakeStorage();
  const session = new FakeStorage();
  if (options.remembered !== undefined) local.values.set(REMEMBER_KEY, options.remembered);
  const storage = createAuthSessionStorage({ local: () => local, session: () => session });
  const changes = vi.fn();
  storage.subscribe(changes);
  return { local, session, storage, changes };
}

describe("the remember flag", () => {
  it.each([
    ["nothing stored", undefined, true],
    ["1", "1", true],
    ["0", "0", false],
    ["anything else", "no", true],
  ])("with %s stored is %s", (_name, stored, expected) => {
    expect(setup({ remembered: stored }).storage.isRemembered()).toBe(expected);
  });

  it("counts as on when local storage cannot be read, and a choice overrides it for the page's life", () => {
    const { local, storage } = setup({ remembered: "1" });
    local.broken = true;
    expect(storage.isRemembered()).toBe(true);
    storage.setRemembered(false);
    expect(storage.isRemembered()).toBe(false);
    local.broken = false;
    expect(local.values.get(REMEMBER_KEY)).toBe("1");
    storage.setRemembered(true);
    expect(local.values.get(REMEMBER_KEY)).toBe("1");
    storage.setRemembered(false);
    expect(local.values.get(REMEMBER_KEY)).toBe("0");
  });
});

describe("writing the session", () => {
  it("keeps a remembered session in local storage and one for this tab in session storage, never both", () => {
    const { local, session, storage, changes } = setup();
    storage.setItem(KEY, "one");
    expect([local.values.get(KEY), session.values.get(KEY)]).toEqual(["one", undefined]);
    storage.setRemembered(false);
    storage.setItem(KEY, "two");
    expect([local.values.get(KEY), session.values.get(KEY)]).toEqual([undefined, "two"]);
    expect(storage.getItem(KEY)).toBe("two");
    expect(storage.isVolatile()).toBe(false);
    expect(changes).not.toHaveBeenCalled();
  });

  it("falls back to this tab when local storage is full, and says it is volatile until a write succeeds", () => {
    const { local, session, storage, changes } = setup();
    local.values.set(KEY, "stale");
    local.full = true;
    storage.setItem(KEY, "fresh");
    expect(local.values.has(KEY)).toBe(false);
    expect(session.values.get(KEY)).toBe("fresh");
    expect(storage.getItem(KEY)).toBe("fresh");
    expect(storage.isVolatile()).toBe(true);
    expect(changes).toHaveBeenCalledTimes(1);

    local.full = false;
    storage.setItem(KEY, "kept");
    expect([local.values.get(KEY), session.values.has(KEY)]).toEqual(["kept", false]);
    expect(storage.isVolatile()).toBe(false);
    expect(changes).toHaveBeenCalledTimes(2);
  });

  it("keeps the session in memory when both storages are full", () => {
    const { local, session, storage } = setup();
    session.values.set(KEY, "old tab copy");
    local.full = true;
    session.full = true;
    storage.setItem(KEY, "in memory");
    expect(local.values.has(KEY)).toBe(false);
    expect(session.values.has(KEY)).toBe(false);
    expect(storage.getItem(KEY)).toBe("in memory");
    expect(storage.isVolatile()).toBe(true);
  });

  it("keeps a session for this tab in memory when session storage is full, without trying local storage", () => {
    const { local, session, storage } = setup({ remembered: "0" });
    session.full = true;
    storage.setItem(KEY, "tab only");
    expect(local.values.has(KEY)).toBe(false);
    expect(storage.getItem(KEY)).toBe("tab only");
    expect(storage.isVolatile()).toBe(true);
  });

  it("reads memory first, then this tab, then local storage", () => {
    const { local, session, storage } = setup();
    local.values.set(KEY, "local");
    expect(storage.getItem(KEY)).toBe("local");
    session.values.set(KEY, "tab");
    expect(storage.getItem(KEY)).toBe("tab");
    local.full = true;
    session.full = true;
    storage.setItem(KEY, "memory");
    expect(storage.getItem(KEY)).toBe("memory");
  });

  it("never reads a copy it failed to remove", () => {
    const { local, session, storage } = setup();
    storage.setItem(KEY, "remembered");
    storage.setRemembered(false);
    local.refuseRemoval = true;
    session.full = true;
    // Both fallbacks leave the remembered copy behind in local storage: it is stale now.
    storage.setItem(KEY, "newer");
    expect(local.values.get(KEY)).toBe("remembered");
    expect(storage.getItem(KEY)).toBe("newer");
    storage.removeItem(KEY);
    expect(storage.getItem(KEY)).toBeNull();
    expect(storage.isVolatile()).toBe(false);
  });

  it("removes a key from memory and both storages", () => {
    const { local, session, storage } = setup();
    local.values.set(KEY, "a");
    session.values.set(KEY, "b");
    storage.removeItem(KEY);
    expect(local.values.has(KEY) || session.values.has(KEY)).toBe(false);
    expect(storage.getItem(KEY)).toBeNull();
  });
});

describe("storage that cannot be used at all", () => {
  it("works from memory when the browser refuses access to both storages", () => {
    const storage = createAuthSessionStorage({
      local: () => {
        throw new Error("SecurityError");
      },
      session: () => undefined,
    });
    storage.setItem(KEY, "value");
    expect(storage.getItem(KEY)).toBe("value");
    expect(storage.isRemembered()).toBe(true);
  });

  it("stops telling a listener once it unsubscribed", () => {
    const { local, storage, changes } = setup();
    const gone = vi.fn();
    storage.subscribe(gone)();
    local.full = true;
    storage.setItem(KEY, "x");
    expect(changes).toHaveBeenCalledTimes(1);
    expect(gone).not.toHaveBeenCalled();
  });
});
