import { describe, expect, it } from "vitest";
import { PATH_CACHE_GENERATION, PathCache, pathKey } from "./pathCache";

const path = (n: number) => [{ x: n, y: 0 }];

describe("the path cache", () => {
  it("drops the older generation once the young one is full, and keeps what was used lately", () => {
    const cache = new PathCache();
    let searches = 0;
    const lookup = (n: number) => cache.lookup(`k${n}`, () => (searches++, path(n)));
    for (let n = 0; n < PATH_CACHE_GENERATION; n++) lookup(n);
    expect(cache.size).toEqual({ young: PATH_CACHE_GENERATION, old: 0 });
    lookup(PATH_CACHE_GENERATION);
    expect(cache.size).toEqual({ young: 1, old: PATH_CACHE_GENERATION });
    // A hit in the old generation comes back into the young one.
    lookup(5);
    expect(searches).toBe(PATH_CACHE_GENERATION + 1);
    for (let n = PATH_CACHE_GENERATION + 1; n < 2 * PATH_CACHE_GENERATION - 1; n++) lookup(n);
    lookup(2 * PATH_CACHE_GENERATION);
    expect(cache.has("k0")).toBe(false);
    expect(cache.has("k5")).toBe(true);
    expect(cache.has(`k${2 * PATH_CACHE_GENERATION}`)).toBe(true);
  });

  it("hands out copies, so a caller cannot change what the next one gets", () => {
    const cache = new PathCache();
    const first = cache.lookup("k", () => [{ x: 1, y: 2 }]);
    first[0]!.x = 99;
    expect(cache.lookup("k", () => [])).toEqual([{ x: 1, y: 2 }]);
  });

  it("keys by every number of the search, negative zero and order included", () => {
    const box = { left: 0, top: 0, right: 10, bottom: 10 };
    const key = (x: number) => pathKey({ x, y: 0 }, { x: 5, y: 5 }, [box], [{ axis: "h", line: 3, lo: 0, hi: 1 }]);
    expect(key(0)).not.toBe(key(-0));
    expect(key(0.1 + 0.2)).not.toBe(key(0.3));
    const runs = [
      { axis: "h" as const, line: 1, lo: 0, hi: 2 },
      { axis: "v" as const, line: 1, lo: 0, hi: 2 },
    ];
    expect(pathKey({ x: 0, y: 0 }, { x: 1, y: 1 }, [], runs)).not.toBe(pathKey({ x: 0, y: 0 }, { x: 1, y: 1 }, [], [...runs].reverse()));
  });
});
