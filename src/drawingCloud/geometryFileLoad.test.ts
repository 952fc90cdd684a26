import { beforeEach, describe, expect, it } from "vitest";
import { cacheGeometry, clearGeometryCache, getCachedGeometry } from "../drawing/geometryCache";
import type { VectorEntity } from "../drawing/types";
import { loadGeometryFile, type GeometryLoadDeps } from "./geometryFileLoad";

const line = (x: number): VectorEntity => ({ kind: "line", x1: x, y1: 0, x2: x, y2: 1 });

function deps(files: Record<string, VectorEntity[] | "broken">) {
  const downloads: string[] = [];
  const made: GeometryLoadDeps = {
    download: (fileId) => {
      downloads.push(fileId);
      const entities = files[fileId];
      return Promise.resolve(entities === undefined ? null : { blob: new Blob([JSON.stringify(entities)]), fromCache: true });
    },
    decode: async (blob) => {
      const text = await blob.text();
      if (text === '"broken"') throw new Error("not gzip, not JSON");
      return { envelope: { entities: JSON.parse(text) as VectorEntity[] }, decompressMs: 1, parseMs: 2, usedCompression: true, offMainThread: true };
    },
    now: () => 0,
  };
  return { made, downloads };
}

beforeEach(clearGeometryCache);

describe("geometry files in memory", () => {
  it("keeps the two most recently used: a third evicts the least recent", () => {
    cacheGeometry("a", [line(1)]);
    cacheGeometry("b", [line(2)]);
    expect(getCachedGeometry("a")).toEqual([line(1)]);
    cacheGeometry("c", [line(3)]);
    expect([getCachedGeometry("a") !== null, getCachedGeometry("b"), getCachedGeometry("c") !== null]).toEqual([true, null, true]);
    clearGeometryCache();
    expect(getCachedGeometry("a")).toBeNull();
  });

  it("loads a file once, then answers from memory; a missing or broken file is unavailable", async () => {
    const { made, downloads } = deps({ geo: [line(1), line(2)], broken: "broken" });
    expect(await loadGeometryFile("geo", made)).toEqual({
      status: "ready",
      entities: [line(1), line(2)],
      timings: { downloadMs: 0, decompressMs: 1, parseMs: 2, usedCompression: true, offMainThread: true, fromCache: true, fromMemoryCache: false },
    });
    expect(await loadGeometryFile("geo", made)).toMatchObject({ status: "ready", timings: { fromMemoryCache: true } });
    expect(downloads).toEqual(["geo"]);
    expect((await loadGeometryFile("missing", made)).status).toBe("unavailable");
    expect((await loadGeometryFile("broken", made)).status).toBe("unavailable");
  });
});
