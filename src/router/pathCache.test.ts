import { describe, expect, it } from "vitest";
import { PATH_CACHE_GENERATION, PathCache, pathKey, sameKey } from "./pathCache";
import type { Run } from "./polyline";

const key = (n: number) => pathKey({ x: n, y: 0 }, { x: 0, y: 0 }, [], []);
const path = (n: number) => [{ x: n, y: 0 }];

describe("the path cache", () => {
  it("drops the older generation once the young one is full, and keeps what was used lately", () => {
    const cache = new PathCache();
    let searches = 0;
    const lookup = (n: number) => cache.lookup(key(n), () => (searches++, path(n)));
    for (let n = 0; n < PATH_CACHE_GENERATION; n++) lookup(n);
    expect(cache.size).toEqual({ young: PATH_CACHE_GENERATION, old: 0 });
    lookup(PATH_CACHE_GENERATION);
    expect(cache.size).toEqual({ young: 1, old: PATH_CACHE_GENERATION });
    // A hit in the old generation comes back into the young one.
    expect(lookup(5)).toEqual(path(5));
    expect(searches).toBe(PATH_CACHE_GENERATION + 1);
    for (let n = PATH_CACHE_GENERATION + 1; n < 2 * PATH_CACHE_GENERATION - 1; n++) lookup(n);
    lookup(2 * PATH_CACHE_GENERATION);
    expect(cache.has(key(0))).toBe(false);
    expect(cache.has(key(5))).toBe(true);
    expect(cache.has(key(2 * PATH_CACHE_GENERATION))).toBe(true);
  });

  it("hands out copies, so a caller cannot change what the next one gets", () => {
    const cache = new PathCache();
    const first = cache.lookup(key(1), () => [{ x: 1, y: 2 }]);
    first[0]!.x = 99;
    expect(cache.lookup(key(1), () => [])).toEqual([{ x: 1, y: 2 }]);
  });

  it("tells keys apart as their texts would: negative zero, every digit, the order of the runs", () => {
    const box = { left: 0, top: 0, right: 10, bottom: 10 };
    const startingAt = (x: number) => pathKey({ x, y: 0 }, { x: 5, y: 5 }, [box], [{ axis: "h", line: 3, lo: 0, hi: 1 }]);
    expect(sameKey(startingAt(0), startingAt(0))).toBe(true);
    expect(sameKey(startingAt(0), startingAt(-0))).toBe(false);
    expect(sameKey(startingAt(0.1 + 0.2), startingAt(0.3))).toBe(false);
    expect(sameKey(startingAt(NaN), startingAt(-NaN))).toBe(true);
    // Equal numbers in other objects are the same key.
    expect(sameKey(startingAt(1), pathKey({ x: 1, y: 0 }, { x: 5, y: 5 }, [{ ...box }], [{ axis: "h", line: 3, lo: 0, hi: 1 }]))).toBe(true);
    const runs: Run[] = [
      { axis: "h", line: 1, lo: 0, hi: 2 },
      { axis: "v", line: 1, lo: 0, hi: 2 },
    ];
    const inOrder = pathKey({ x: 0, y: 0 }, { x: 1, y: 1 }, [], runs);
    expect(sameKey(inOrder, pathKey({ x: 0, y: 0 }, { x: 1, y: 1 }, [], [...runs].reverse()))).toBe(false);
    // An obstacle is not a run, even with the same numbers.
    const asRun = pathKey({ x: 0, y: 0 }, { x: 1, y: 1 }, [], [{ axis: "h", line: 0, lo: 0, hi: 10 }]);
    const asBox = pathKey({ x: 0, y: 0 }, { x: 1, y: 1 }, [{ left: 0, top: 0, right: 0, bottom: 10 }], []);
    expect(sameKey(asRun, asBox)).toBe(false);
    const otherAxis = pathKey({ x: 0, y: 0 }, { x: 1, y: 1 }, [], [{ axis: "v", line: 0, lo: 0, hi: 10 }]);
    expect(sameKey(asRun, otherAxis)).toBe(false);
  });

  it("never hands one search's path to another whose key shares its hash", () => {
    const cache = new PathCache(PATH_CACHE_GENERATION, () => 7);
    const box = { left: 1, top: 2, right: 3, bottom: 4 };
    const keys = [
      pathKey({ x: 1, y: 2 }, { x: 0, y: 0 }, [], []),
      pathKey({ x: 1, y: 2 }, { x: 0, y: 0 }, [box], []),
      pathKey({ x: -0, y: 2 }, { x: 0, y: 0 }, [], []),
      pathKey({ x: 0, y: 2 }, { x: 0, y: 0 }, [], []),
      pathKey({ x: 1, y: 2 }, { x: 0, y: 0 }, [{ ...box, bottom: 5 }], []),
    ];
    keys.forEach((k, i) => cache.lookup(k, () => path(i)));
    expect(keys.map((k) => cache.lookup(k, () => path(-1))[0]!.x)).toEqual([0, 1, 2, 3, 4]);
  });
});
