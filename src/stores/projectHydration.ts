// The hydration guard: which project the catalog stores were loaded for, and whether each of them
// was. A save is refused while any store still holds another project's list (or none), so a
// half-loaded project is never written back half-empty.
import { CATALOG_BUNDLE_KEYS, type CatalogBundleKey } from "../model/bundle";

/** The catalog stores, in hydration order; each registers under its document key. */
export const PROJECT_STORES: readonly CatalogBundleKey[] = CATALOG_BUNDLE_KEYS;

export interface HydrationState {
  projectId: string | null;
  generation: number;
  providerId: string | null;
  reinitialized: boolean;
}

export interface PersistBlock {
  projectId: string | null;
  reason: string;
  /** ISO 8601 time of the last refusal. */
  at: string;
}

const NOT_HYDRATED = -1;

let state: HydrationState = { projectId: null, generation: 0, providerId: null, reinitialized: false };
const storeGenerations = new Map<string, number>();
let lastBlock: PersistBlock | null = null;
const listeners = new Set<() => void>();

function notify(): void {
  for (const listener of [...listeners]) listener();
}

/** Starts a new generation for this project; every store must be hydrated again. */
export function beginProjectHydration(projectId: string): number {
  state = { projectId, generation: state.generation + 1, providerId: null, reinitialized: false };
  lastBlock = null;
  notify();
  return state.generation;
}

/** The project closed: a new generation with no project. */
export function endProjectHydration(): void {
  state = { projectId: null, generation: state.generation + 1, providerId: null, reinitialized: false };
  lastBlock = null;
  notify();
}

export function currentHydration(): HydrationState {
  return { ...state };
}

/** Every store calls this when its module loads; without a generation it counts as not hydrated. */
export function storeModuleInitialized(name: string, generation: number | null = null): void {
  storeGenerations.set(name, generation ?? NOT_HYDRATED);
}

export function markStoreHydrated(name: string): number {
  storeGenerations.set(name, state.generation);
  return state.generation;
}

export function storeGenerationOf(name: string): number {
  return storeGenerations.get(name) ?? NOT_HYDRATED;
}

/**
 * The editor provider that owns the open project. A second provider means the page rebuilt the
 * editor around a project it did not reload: saving stays blocked until the project is opened again.
 */
export function claimProvider(providerId: string): void {
  if (state.projectId === null) return;
  if (state.providerId === null) {
    state = { ...state, providerId };
    notify();
  } else if (state.providerId !== providerId && !state.reinitialized) {
    state = { ...state, reinitialized: true };
    notify();
  }
}

/** Why this project may not be saved now, or null when it may. */
export function persistBlockReason(projectId: string | null | undefined, stores: readonly string[] = PROJECT_STORES): string | null {
  if (!projectId) return "no-project";
  if (state.projectId !== projectId) return "project-switched";
  if (state.reinitialized) return "provider-reinitialized";
  const missing = stores.filter((name) => storeGenerationOf(name) !== state.generation);
  if (missing.length > 0) return `stores-not-hydrated:${missing.join(",")}`;
  return null;
}

/** The document from `build`, or null (the refusal kept as the last persist block) while saving is blocked. */
export function guardedBundle<T>(projectId: string | null | undefined, build: () => T): T | null {
  const reason = persistBlockReason(projectId);
  if (reason !== null) {
    const changed = lastBlock?.reason !== reason;
    lastBlock = { projectId: projectId ?? null, reason, at: new Date().toISOString() };
    if (changed) notify();
    return null;
  }
  if (lastBlock !== null) {
    lastBlock = null;
    notify();
  }
  return build();
}

export function lastPersistBlock(): PersistBlock | null {
  return lastBlock;
}

export function subscribeHydration(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
