// Decoded geometry files kept in memory: the two most recently used, by file id, so that switching
// between two drawings (or printing the one shown) does not decode a file again. Emptied when a
// project is opened or left.
import type { VectorEntity } from "./types";

export const GEOMETRY_CACHE_SIZE = 2;

// A Map iterates in insertion order: the first key is the least recently used.
const cache = new Map<string, VectorEntity[]>();

/** The entities of the file, making it the most recent; null when not kept. */
export function getCachedGeometry(fileId: string): VectorEntity[] | null {
  const entities = cache.get(fileId);
  if (!entities) return null;
  cache.delete(fileId);
  cache.set(fileId, entities);
  return entities;
}

/** Keeps the file's entities as the most recent, dropping the least recent beyond two. */
export function cacheGeometry(fileId: string, entities: VectorEntity[]): void {
  cache.delete(fileId);
  cache.set(fileId, entities);
  while (cache.size > GEOMETRY_CACHE_SIZE) cache.delete(cache.keys().next().value!);
}

export function clearGeometryCache(): void {
  cache.clear();
}
