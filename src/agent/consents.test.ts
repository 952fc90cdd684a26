import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it, vi } from "vitest";
import { WIPE_DATABASES } from "../boot/deviceWipe";
import { MemoryStorage } from "../storage/testing/fakes";
import { hashText } from "./agentCrypto";
import { CONSENTS_DATABASE, CONSENTS_DIRTY_KEY, createConsentIdb } from "./consentDatabase";
import { ConsentError, createConsentStore, createMemoryConsentStorage, type ConsentEvent, type ConsentStorage } from "./consents";

const pair = (n: number) => ({ localId: `proj-${n}`, cloudId: null });
const pairs = (count: number) => Array.from({ length: count }, (_, i) => pair(i));
const base = { accountId: "acct-1", clientLabel: "Claude", projects: [pair(1)], ttlMs: 3_600_000 };

async function failure(promise: Promise<unknown>): Promise<unknown> {
  return promise.then(
    () => {
      throw new Error("expected a failure");
    },
    (error: unknown) => error,
  );
}

/** Storage whose writes fail while `failing` is set; everything else as in memory. */
function flakyStorage(): ConsentStorage & { failing: boolean; marker: MemoryStorage } {
  const inner = createMemoryConsentStorage();
  const marker = new MemoryStorage();
  return {
    failing: false,
    marker,
    read: (accountId) => inner.read(accountId),
    async write(accountId, records) {
      if (this.failing) throw new Error("disk full");
      await inner.write(accountId, records);
    },
    async clear() {
      if (this.failing) throw new Error("disk full");
      await inner.clear?.();
    },
    markDirty: () => marker.setItem(CONSENTS_DIRTY_KEY, "1"),
    markClean: () => marker.setItem(CONSENTS_DIRTY_KEY, "0"),
    isDirty: () => marker.getItem(CONSENTS_DIRTY_KEY) === "1",
  };
}

describe("creating a consent", () => {
  it.each([
    ["an empty account", { accountId: "" }, "bad_account"],
    ["an unknown scope", { scope: "some" }, "bad_scope"],
    ["a capability given as text", { capabilities: { proposeExisting: "yes" } }, "bad_capabilities"],
    ["a third capability key", { capabilities: { proposeExisting: true, deleteAll: true } }, "bad_capabilities"],
    ["projects with scope all", { scope: "all", projects: [pair(1)] }, "bad_projects"],
    ["51 projects, two of them the same", { projects: [...pairs(50), pair(0)] }, "bad_projects"],
    ["no projects without proposeNewProject", { projects: [] }, "bad_projects"],
    ["no projects with proposeExisting", { projects: [], capabilities: { proposeExisting: true, proposeNewProject: true } }, "bad_projects"],
    ["a pair without ids", { projects: [{ localId: null, cloudId: null }] }, "bad_projects"],
    ["an id with a slash", { projects: [{ localId: "a/b", cloudId: null }] }, "bad_projects"],
    ["a 65-character id", { projects: [{ localId: null, cloudId: "x".repeat(65) }] }, "bad_projects"],
    ["59,999 ms", { ttlMs: 59_999 }, "bad_ttl"],
    ["2,592,000,001 ms", { ttlMs: 2_592_000_001 }, "bad_ttl"],
    ["an infinite duration", { ttlMs: Number.POSITIVE_INFINITY }, "bad_ttl"],
    ["a label of blanks", { clientLabel: "   " }, "bad_label"],
    ["a label that is not text", { clientLabel: 42 }, "bad_label"],
  ])("refuses %s", async (_name, change, code) => {
    const store = createConsentStore();
    const error = await failure(store.create({ ...base, ...change }));
    expect(error).toBeInstanceOf(ConsentError);
    expect(error).toMatchObject({ name: "ConsentError", code, message: code });
    expect(await store.list("acct-1")).toEqual([]);
  });

  it.each([
    ["scope all with an empty list", { scope: "all", projects: [] }, { scope: "all", projects: [] }],
    ["only proposeNewProject and no projects", { projects: [], capabilities: { proposeNewProject: true } }, { projects: [], capabilities: { proposeExisting: false, proposeNewProject: true } }],
    ["50 pairs with one duplicate, stored as 49", { projects: [...pairs(49), pair(3)] }, { projects: pairs(49) }],
    ["a 101-character label, cut to 100", { clientLabel: ` ${"a".repeat(101)} ` }, { clientLabel: "a".repeat(100) }],
    ["the shortest duration", { ttlMs: 60_000 }, { expiresAt: 1_000_000 + 60_000 }],
    ["the longest duration", { ttlMs: 2_592_000_000 }, { expiresAt: 1_000_000 + 2_592_000_000 }],
    ["null capabilities", { capabilities: null }, { capabilities: { proposeExisting: false, proposeNewProject: false } }],
  ])("accepts %s", async (_name, change, expected) => {
    const store = createConsentStore({ now: () => 1_000_000 });
    const { consent } = await store.create({ ...base, ...change });
    expect(consent).toMatchObject(expected);
    expect(await store.list("acct-1")).toEqual([consent]);
  });

  it("answers a 68-character token once and keeps only its digest", async () => {
    const storage = createMemoryConsentStorage();
    const store = createConsentStore({ storage });
    const events: ConsentEvent[] = [];
    store.subscribe((event) => events.push(event));
    const { consent, token } = await store.create(base);
    expect(token).toMatch(/^[a-z]{3}_[0-9a-f]{64}$/);
    expect(consent.consentId).toMatch(/^[0-9a-f]{16}$/);
    expect(consent).not.toHaveProperty("tokenHash");
    const stored = JSON.stringify(await storage.read("acct-1"));
    expect(stored).not.toContain(token.slice(4));
    expect(stored).toContain(await hashText(token));
    expect(events).toEqual([{ type: "created", accountId: "acct-1", consentId: consent.consentId }]);
    expect((await store.tokenDigests("acct-1")).hashes).toEqual([await hashText(token)]);
  });

  it("drops the account's expired consents at the next create, keeping them listed until then", async () => {
    let now = 0;
    const store = createConsentStore({ now: () => now });
    const short = await store.create({ ...base, ttlMs: 60_000 });
    const long = await store.create({ ...base, ttlMs: 120_000 });
    now = 60_000;
    expect(await store.tokenDigests("acct-1")).toEqual({ hashes: [await hashText(long.token)], nextExpiryAt: 120_000 });
    expect((await store.list("acct-1")).map((c) => c.consentId)).toEqual([short.consent.consentId, long.consent.consentId]);
    const third = await store.create(base);
    expect((await store.list("acct-1")).map((c) => c.consentId)).toEqual([long.consent.consentId, third.consent.consentId]);
  });
});

describe("narrowing a consent", () => {
  const wide = { ...base, projects: [pair(1), pair(2)], capabilities: { proposeExisting: true, proposeNewProject: false } };

  it.each([
    ["to one of its projects and no capability", [pair(2)], { proposeExisting: false, proposeNewProject: false }, { projects: [pair(2)], capabilities: { proposeExisting: false, proposeNewProject: false } }],
    ["keeping the capabilities when none are given", [pair(1)], undefined, { projects: [pair(1)], capabilities: { proposeExisting: true, proposeNewProject: false } }],
  ])("%s", async (_name, projects, capabilities, expected) => {
    const store = createConsentStore();
    const events: ConsentEvent[] = [];
    const { consent } = await store.create(wide);
    store.subscribe((event) => events.push(event));
    expect(await store.restrict("acct-1", consent.consentId, projects, capabilities)).toMatchObject(expected);
    expect((await store.list("acct-1"))[0]).toMatchObject(expected);
    expect(events).toEqual([{ type: "restricted", accountId: "acct-1", consentId: consent.consentId }]);
  });

  it.each([
    ["a project it did not have", [pair(1), pair(3)], undefined, "widening_refused"],
    ["a capability it did not have", [pair(1)], { proposeExisting: true, proposeNewProject: true }, "widening_refused"],
    ["no projects while proposing to existing ones", [], undefined, "bad_projects"],
    ["capabilities with a stray key", [pair(1)], { other: true }, "bad_capabilities"],
  ])("refuses %s and changes nothing", async (_name, projects, capabilities, code) => {
    const store = createConsentStore();
    const { consent } = await store.create(wide);
    expect(await failure(store.restrict("acct-1", consent.consentId, projects, capabilities))).toMatchObject({ code });
    expect((await store.list("acct-1"))[0]).toEqual(consent);
  });

  it("refuses an unknown consent and one of scope all", async () => {
    const store = createConsentStore();
    const all = await store.create({ ...base, scope: "all", projects: [] });
    expect(await failure(store.restrict("acct-1", "0000000000000000", [pair(1)]))).toMatchObject({ code: "not_found" });
    expect(await failure(store.restrict("acct-1", all.consent.consentId, [pair(1)]))).toMatchObject({ code: "bad_scope" });
  });
});

describe("revoking and clearing", () => {
  it("answers false for an unknown consent without an event", async () => {
    const store = createConsentStore();
    const listener = vi.fn();
    store.subscribe(listener);
    expect(await store.revoke("acct-1", "0000000000000000")).toBe(false);
    expect(listener).not.toHaveBeenCalled();
  });

  it("hides a consent whose revocation failed at once, and the next start wipes every consent", async () => {
    const storage = flakyStorage();
    const store = createConsentStore({ storage });
    const kept = await store.create(base);
    const revoked = await store.create({ ...base, clientLabel: "Other" });
    const events: ConsentEvent[] = [];
    store.subscribe((event) => events.push(event));

    storage.failing = true;
    expect(await failure(store.revoke("acct-1", revoked.consent.consentId))).toMatchObject({ message: "disk full" });
    expect(events).toEqual([{ type: "revoked", accountId: "acct-1", consentId: revoked.consent.consentId }]);
    expect((await store.list("acct-1")).map((c) => c.consentId)).toEqual([kept.consent.consentId]);
    expect((await store.tokenDigests("acct-1")).hashes).toEqual([await hashText(kept.token)]);
    expect(await store.findByToken("acct-1", revoked.token)).toBeNull();
    expect(storage.marker.getItem(CONSENTS_DIRTY_KEY)).toBe("1");

    // The page closes here; the next start finds the flag set and leaves no consent behind.
    storage.failing = false;
    const restarted = createConsentStore({ storage });
    expect(await restarted.list("acct-1")).toHaveLength(2);
    expect(await restarted.settle()).toBe(true);
    expect(await restarted.list("acct-1")).toEqual([]);
    expect(storage.marker.getItem(CONSENTS_DIRTY_KEY)).toBe("0");
    expect(await restarted.settle()).toBe(false);
  });

  it("completes a failed revocation when asked again, and clears the flag", async () => {
    const storage = flakyStorage();
    const store = createConsentStore({ storage });
    const { consent } = await store.create(base);
    storage.failing = true;
    await failure(store.revoke("acct-1", consent.consentId));
    storage.failing = false;
    expect(await store.revoke("acct-1", consent.consentId)).toBe(true);
    expect(await storage.read("acct-1")).toEqual([]);
    expect(storage.marker.getItem(CONSENTS_DIRTY_KEY)).toBe("0");
  });

  it("hides every consent after a failed clearing of all accounts, until one succeeds", async () => {
    const storage = flakyStorage();
    const store = createConsentStore({ storage });
    await store.create(base);
    await store.create({ ...base, accountId: "acct-2" });
    storage.failing = true;
    await failure(store.clearAll());
    expect(await store.list("acct-1")).toEqual([]);
    expect(await store.list("acct-2")).toEqual([]);
    storage.failing = false;
    const fresh = await store.create(base);
    expect(await store.list("acct-1")).toEqual([fresh.consent]);
    expect(await store.list("acct-2")).toEqual([]);
  });

  it("clears one account and leaves the others", async () => {
    const store = createConsentStore();
    await store.create(base);
    const other = await store.create({ ...base, accountId: "acct-2" });
    const events: ConsentEvent[] = [];
    store.subscribe((event) => events.push(event));
    await store.clearAccount("acct-1");
    expect(await store.list("acct-1")).toEqual([]);
    expect(await store.list("acct-2")).toEqual([other.consent]);
    expect(events).toEqual([{ type: "cleared", accountId: "acct-1" }]);
  });
});

describe("finding a consent by its token", () => {
  it.each([
    ["a token of 257 characters", (token: string) => token + "0".repeat(189), "acct-1"],
    ["a token without the prefix", (token: string) => token.slice(4), "acct-1"],
    ["another account's token", (token: string) => token, "acct-2"],
    ["no text", () => 42, "acct-1"],
  ])("answers null for %s", async (_name, present, account) => {
    const store = createConsentStore();
    const { token } = await store.create(base);
    expect(await store.findByToken(account, present(token))).toBeNull();
  });

  it("resolves two tokens of one account to their own consents, expired ones included", async () => {
    let now = 0;
    const store = createConsentStore({ now: () => now });
    const first = await store.create(base);
    const second = await store.create({ ...base, clientLabel: "Other" });
    now = 10 * 3_600_000;
    expect(await store.findByToken("acct-1", first.token)).toEqual(first.consent);
    expect(await store.findByToken("acct-1", second.token)).toEqual(second.consent);
  });

  it("queues the comparison behind a revocation that was asked first", async () => {
    const store = createConsentStore();
    const { consent, token } = await store.create(base);
    const revoking = store.revoke("acct-1", consent.consentId);
    expect(await store.findByToken("acct-1", token)).toBeNull();
    expect(await revoking).toBe(true);
  });
});

describe("the consent database", () => {
  it("is the database the device wipe deletes", () => {
    expect(WIPE_DATABASES).toContain(CONSENTS_DATABASE.name);
    expect(CONSENTS_DIRTY_KEY.startsWith("zunta-")).toBe(true);
  });

  it("keeps consents per account, reads anything odd as none, and the switch as on only when exactly true", async () => {
    const factory = new IDBFactory();
    const marker = new MemoryStorage();
    const idb = createConsentIdb(factory, marker);
    const store = createConsentStore({ storage: idb });
    const { consent } = await store.create(base);
    expect(await createConsentStore({ storage: createConsentIdb(factory, marker) }).list("acct-1")).toEqual([consent]);

    await idb.write("acct-odd", "not a list" as never);
    expect(await store.list("acct-odd")).toEqual([]);

    expect(await idb.isSwitchedOn()).toBe(false);
    await idb.setSwitchedOn(true);
    expect(await idb.isSwitchedOn()).toBe(true);
    await idb.setSwitchedOn("yes" as never);
    expect(await idb.isSwitchedOn()).toBe(false);

    await store.revoke("acct-1", consent.consentId);
    expect(marker.getItem(CONSENTS_DIRTY_KEY)).toBe("0");
  });

  it("reads stored records conservatively: no scope is selected, capabilities only when exactly true, no expiry as expired", async () => {
    const storage = createMemoryConsentStorage();
    await storage.write("acct-1", [
      { consentId: "aaaa", accountId: "acct-1", clientLabel: "Old", projects: [pair(1)], capabilities: { proposeExisting: "true" }, createdAt: 0, tokenHash: "x" },
    ] as never);
    const [listed] = await createConsentStore({ storage }).list("acct-1");
    expect(listed).toMatchObject({ scope: "selected", capabilities: { proposeExisting: false, proposeNewProject: false }, expiresAt: 0 });
  });

  it("gives the connection up when the wipe deletes the database, and opens it again", async () => {
    const factory = new IDBFactory();
    const idb = createConsentIdb(factory, null);
    expect(idb.markDirty).toBeUndefined();
    await idb.setSwitchedOn(true);
    await new Promise<void>((resolve, reject) => {
      const request = factory.deleteDatabase(CONSENTS_DATABASE.name);
      request.onsuccess = () => resolve();
      request.onerror = () => reject(request.error ?? new Error("delete failed"));
      request.onblocked = () => reject(new Error("blocked"));
    });
    expect(await idb.isSwitchedOn()).toBe(false);
  });
});
