import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { createImageCache, IMAGE_CACHE_BUDGET_BYTES } from "./imageCache";

const MIB = 1_048_576;
const blob = (mib: number, fill = 1) => new Blob([new Uint8Array(mib * MIB).fill(fill)]);

// A quarter of a gigabyte goes through the database here: slow on a loaded machine.
describe("the image cache", { timeout: 60_000 }, () => {
  it("keeps only the most recently used photos within 200 MiB when 250 MiB are stored", async () => {
    let clock = 0;
    const cache = createImageCache({ indexedDB: new IDBFactory(), now: () => (clock += 1) });
    for (let i = 0; i < 20; i += 1) await cache.put("u1", "acct:u1", `a${i}`, blob(10, i));
    // The oldest photo is used again: it stays, the next oldest go as 50 MiB more arrive.
    expect(await cache.get("u1", "acct:u1", "a0")).not.toBeNull();
    await new Promise((r) => setTimeout(r, 10));
    for (let i = 20; i < 25; i += 1) await cache.put("u1", "acct:u1", `a${i}`, blob(10, i));
    const present = [];
    for (let i = 0; i < 25; i += 1) if (await cache.get("u1", "acct:u1", `a${i}`)) present.push(i);
    expect(present.length * 10 * MIB).toBeLessThanOrEqual(IMAGE_CACHE_BUDGET_BYTES);
    expect(present).toEqual([0, ...Array.from({ length: 19 }, (_, i) => i + 6)]);
  });

  it("purges by scope and owner, and keeps photos in memory without a browser database", async () => {
    for (const indexedDB of [new IDBFactory(), null]) {
      const cache = createImageCache({ indexedDB });
      await cache.put("u1", "acct:u1", "a", blob(1));
      await cache.put("u1", "org:o", "a", blob(1));
      await cache.put("u2", "acct:u2", "a", blob(1));
      await cache.purgeScope("u1", "org:o");
      expect(await cache.get("u1", "org:o", "a")).toBeNull();
      expect((await cache.get("u1", "acct:u1", "a"))?.size).toBe(MIB);
      await cache.purgeOwner("u1");
      expect(await cache.get("u1", "acct:u1", "a")).toBeNull();
      expect(await cache.get("u2", "acct:u2", "a")).not.toBeNull();
      await cache.purgeAll();
      expect(await cache.get("u2", "acct:u2", "a")).toBeNull();
    }
  });
});
