// A drawing's entities when they live in a geometry file: from the in-memory cache at once, else
// fetched (the file cache first, then the file service) and decoded, off the page when it can be.
import { useEffect, useState } from "react";
import { downloadProjectFile } from "../cloud/projectFiles";
import { cacheGeometry, getCachedGeometry } from "../drawing/geometryCache";
import { decodeGeometryFile } from "../drawing/geometryFile";
import type { VectorEntity } from "../drawing/types";

export interface GeometryFileTimings {
  fromMemoryCache: boolean;
  downloadMs?: number;
  decompressMs?: number;
  parseMs?: number;
  usedCompression?: boolean;
  offMainThread?: boolean;
  fromCache?: boolean;
}

export type GeometryFileState =
  | { status: "none"; entities: null; timings: null }
  | { status: "loading"; entities: null; timings: null }
  | { status: "ready"; entities: VectorEntity[]; timings: GeometryFileTimings }
  | { status: "unavailable"; entities: null; timings: null };

export interface GeometryLoadDeps {
  download(fileId: string): Promise<{ blob: Blob; fromCache: boolean } | null>;
  decode(blob: Blob): Promise<{ envelope: { entities: VectorEntity[] }; decompressMs: number; parseMs: number; usedCompression: boolean; offMainThread: boolean }>;
  now(): number;
}

const pageDeps: GeometryLoadDeps = { download: downloadProjectFile, decode: (blob) => decodeGeometryFile(blob), now: () => performance.now() };

const round = (ms: number) => Math.round(ms * 100) / 100;

/** The file's entities and how they came; `unavailable` when it cannot be fetched or decoded. */
export async function loadGeometryFile(fileId: string, deps: GeometryLoadDeps = pageDeps): Promise<GeometryFileState> {
  const kept = getCachedGeometry(fileId);
  if (kept) return { status: "ready", entities: kept, timings: { fromMemoryCache: true } };
  try {
    const started = deps.now();
    const downloaded = await deps.download(fileId);
    if (!downloaded) return { status: "unavailable", entities: null, timings: null };
    const downloadMs = round(deps.now() - started);
    const decoded = await deps.decode(downloaded.blob);
    const entities = decoded.envelope.entities;
    cacheGeometry(fileId, entities);
    return {
      status: "ready",
      entities,
      timings: {
        downloadMs,
        decompressMs: decoded.decompressMs,
        parseMs: decoded.parseMs,
        usedCompression: decoded.usedCompression,
        offMainThread: decoded.offMainThread,
        fromCache: downloaded.fromCache,
        fromMemoryCache: false,
      },
    };
  } catch (error) {
    console.warn("[drawings] geometry file unavailable", error);
    return { status: "unavailable", entities: null, timings: null };
  }
}

const NONE: GeometryFileState = { status: "none", entities: null, timings: null };
const LOADING: GeometryFileState = { status: "loading", entities: null, timings: null };

/** The entities of the geometry file `fileId` for a view; a result for an id no longer shown is dropped. */
export function useGeometryFile(fileId: string | null | undefined, deps: GeometryLoadDeps = pageDeps): GeometryFileState {
  const [loaded, setLoaded] = useState<{ fileId: string; state: GeometryFileState } | null>(null);
  useEffect(() => {
    if (!fileId) return;
    let live = true;
    void loadGeometryFile(fileId, deps).then((state) => {
      if (live) setLoaded({ fileId, state });
    });
    return () => {
      live = false;
    };
  }, [fileId, deps]);
  if (!fileId) return NONE;
  if (loaded?.fileId === fileId) return loaded.state;
  // Kept in memory: ready in the first render, no loading flash.
  const kept = getCachedGeometry(fileId);
  return kept ? { status: "ready", entities: kept, timings: { fromMemoryCache: true } } : LOADING;
}
