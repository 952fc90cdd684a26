// Test harness: records what the stores tell the rest of the page, in order, as short strings
// ("intent:rack:rack-1", "dirty:…", "deleted:…", "persist", and "notify" for store subscribers).
import { afterEach, beforeEach } from "vitest";
import type { CatalogStore, StoreRecord } from "./catalogStore";
import { installStoreSeams } from "./seams";

export function recordStoreEvents(...stores: CatalogStore<StoreRecord>[]): string[] {
  const events: string[] = [];
  const undo: (() => void)[] = [];
  beforeEach(() => {
    events.length = 0;
    undo.push(
      installStoreSeams({
        startEditIntent: ({ type, id }) => events.push(`intent:${type}:${id}`),
        markEntityDirty: ({ type, id }) => events.push(`dirty:${type}:${id}`),
        markEntityDeleted: ({ type, id }) => events.push(`deleted:${type}:${id}`),
        notifyPersistentMutation: () => events.push("persist"),
      }),
    );
    for (const store of stores) undo.push(store.subscribe(() => events.push("notify")));
  });
  afterEach(() => {
    while (undo.length > 0) undo.pop()!();
  });
  return events;
}
