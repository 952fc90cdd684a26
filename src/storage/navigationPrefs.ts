// Navigation preferences: recent and favourite projects and objects, kept per account in local
// storage so the palettes can offer them. They are a convenience: unreadable storage gives the empty
// record, failed writes are skipped and the copy in memory still serves the session.
import { isRecord } from "../model/records";
import { pageValue } from "../platform/pageValues";
import { getLocalDataOwner, subscribeLocalDataOwner } from "./localDataOwner";

export const NAVIGATION_PREFS_KEY_PREFIX = "zunta-navigation-prefs:";

export const RECENT_PROJECTS_LIMIT = 10;
export const FAVORITE_PROJECTS_LIMIT = 50;
export const RECENT_OBJECTS_PER_PROJECT = 15;
export const RECENT_OBJECT_PROJECTS_LIMIT = 20;
export const FAVORITE_OBJECTS_PER_PROJECT = 50;
const ID_MAX = 200;
const TITLE_MAX = 120;

export const NAVIGATION_OBJECT_TYPES = ["device", "connection", "rack", "zone", "issue", "subnet", "vlan"] as const;
export type NavigationObjectType = (typeof NAVIGATION_OBJECT_TYPES)[number];

export interface NavigationObjectRef {
  type: NavigationObjectType;
  id: string;
  title: string;
}

export interface RecentProject {
  id: string;
  at: number;
}

export interface NavigationPrefs {
  v: 1;
  recentProjects: RecentProject[];
  favoriteProjects: string[];
  recentObjects: Record<string, NavigationObjectRef[]>;
  favoriteObjects: Record<string, NavigationObjectRef[]>;
}

export const EMPTY_NAVIGATION_PREFS: NavigationPrefs = Object.freeze({
  v: 1,
  recentProjects: [],
  favoriteProjects: [],
  recentObjects: {},
  favoriteObjects: {},
});

export const navigationPrefsKey = (owner: string): string => NAVIGATION_PREFS_KEY_PREFIX + owner;

const isId = (value: unknown): value is string => typeof value === "string" && value.length >= 1 && value.length <= ID_MAX;
const isObjectType = (value: unknown): value is NavigationObjectType =>
  typeof value === "string" && (NAVIGATION_OBJECT_TYPES as readonly string[]).includes(value);

/** A valid reference with its title cut, or null. */
export function normalizeObjectRef(value: unknown): NavigationObjectRef | null {
  if (!isRecord(value) || !isObjectType(value.type) || !isId(value.id)) return null;
  const title = typeof value.title === "string" ? value.title.slice(0, TITLE_MAX) : "";
  return { type: value.type, id: value.id, title };
}

const sameRef = (a: Pick<NavigationObjectRef, "type" | "id">, b: Pick<NavigationObjectRef, "type" | "id">) => a.type === b.type && a.id === b.id;

function refList(value: unknown, limit: number): NavigationObjectRef[] {
  if (!Array.isArray(value)) return [];
  const out: NavigationObjectRef[] = [];
  for (const entry of value) {
    const ref = normalizeObjectRef(entry);
    if (ref && !out.some((kept) => sameRef(kept, ref))) out.push(ref);
    if (out.length === limit) break;
  }
  return out;
}

function refMap(value: unknown, perProject: number, projects: number): Record<string, NavigationObjectRef[]> {
  const out: Record<string, NavigationObjectRef[]> = {};
  if (!isRecord(value)) return out;
  let kept = 0;
  for (const [projectId, list] of Object.entries(value)) {
    if (kept === projects) break;
    if (!isId(projectId)) continue;
    const refs = refList(list, perProject);
    if (refs.length === 0) continue;
    out[projectId] = refs;
    kept += 1;
  }
  return out;
}

/** Any stored value as a valid record: wrong versions give the empty record, bad entries are dropped. */
export function normalizeNavigationPrefs(value: unknown): NavigationPrefs {
  if (!isRecord(value) || value.v !== 1) return EMPTY_NAVIGATION_PREFS;
  const recentProjects: RecentProject[] = [];
  if (Array.isArray(value.recentProjects)) {
    for (const entry of value.recentProjects) {
      if (recentProjects.length === RECENT_PROJECTS_LIMIT) break;
      if (!isRecord(entry) || !isId(entry.id) || typeof entry.at !== "number" || !Number.isFinite(entry.at)) continue;
      const id = entry.id;
      if (!recentProjects.some((kept) => kept.id === id)) recentProjects.push({ id, at: entry.at });
    }
  }
  const favoriteProjects: string[] = [];
  if (Array.isArray(value.favoriteProjects)) {
    for (const id of value.favoriteProjects) {
      if (favoriteProjects.length === FAVORITE_PROJECTS_LIMIT) break;
      if (isId(id) && !favoriteProjects.includes(id)) favoriteProjects.push(id);
    }
  }
  return {
    v: 1,
    recentProjects,
    favoriteProjects,
    recentObjects: refMap(value.recentObjects, RECENT_OBJECTS_PER_PROJECT, RECENT_OBJECT_PROJECTS_LIMIT),
    favoriteObjects: refMap(value.favoriteObjects, FAVORITE_OBJECTS_PER_PROJECT, Number.POSITIVE_INFINITY),
  };
}

export function parseNavigationPrefs(text: string | null): NavigationPrefs {
  if (text === null) return EMPTY_NAVIGATION_PREFS;
  try {
    return normalizeNavigationPrefs(JSON.parse(text));
  } catch {
    return EMPTY_NAVIGATION_PREFS;
  }
}

// ---- Record operations: each answers the same record when nothing changes. ----

export function addRecentProject(prefs: NavigationPrefs, id: string, at: number): NavigationPrefs {
  if (!isId(id) || !Number.isFinite(at)) return prefs;
  const first = prefs.recentProjects[0];
  if (first?.id === id && first.at === at) return prefs;
  const recentProjects = [{ id, at }, ...prefs.recentProjects.filter((entry) => entry.id !== id)].slice(0, RECENT_PROJECTS_LIMIT);
  return { ...prefs, recentProjects };
}

/** The map with this project's list first: the project used longest ago is the one the limit drops. */
function withListFirst(
  map: Record<string, NavigationObjectRef[]>,
  projectId: string,
  list: NavigationObjectRef[],
  projects: number,
): Record<string, NavigationObjectRef[]> {
  const out: Record<string, NavigationObjectRef[]> = list.length > 0 ? { [projectId]: list } : {};
  let kept = list.length > 0 ? 1 : 0;
  for (const [key, refs] of Object.entries(map)) {
    if (kept >= projects) break;
    if (key === projectId) continue;
    out[key] = refs;
    kept += 1;
  }
  return out;
}

function withList(map: Record<string, NavigationObjectRef[]>, projectId: string, list: NavigationObjectRef[]): Record<string, NavigationObjectRef[]> {
  const out = { ...map };
  if (list.length > 0) out[projectId] = list;
  else delete out[projectId];
  return out;
}

export function addRecentObject(prefs: NavigationPrefs, projectId: string, ref: NavigationObjectRef): NavigationPrefs {
  const entry = normalizeObjectRef(ref);
  if (!isId(projectId) || !entry) return prefs;
  const current = prefs.recentObjects[projectId] ?? [];
  const firstKey = Object.keys(prefs.recentObjects)[0];
  const head = current[0];
  if (firstKey === projectId && head && sameRef(head, entry) && head.title === entry.title) return prefs;
  const list = [entry, ...current.filter((kept) => !sameRef(kept, entry))].slice(0, RECENT_OBJECTS_PER_PROJECT);
  return { ...prefs, recentObjects: withListFirst(prefs.recentObjects, projectId, list, RECENT_OBJECT_PROJECTS_LIMIT) };
}

export function toggleFavoriteProject(prefs: NavigationPrefs, id: string): NavigationPrefs {
  if (!isId(id)) return prefs;
  const favoriteProjects = prefs.favoriteProjects.includes(id)
    ? prefs.favoriteProjects.filter((kept) => kept !== id)
    : [id, ...prefs.favoriteProjects].slice(0, FAVORITE_PROJECTS_LIMIT);
  return { ...prefs, favoriteProjects };
}

export function toggleFavoriteObject(prefs: NavigationPrefs, projectId: string, ref: NavigationObjectRef): NavigationPrefs {
  const entry = normalizeObjectRef(ref);
  if (!isId(projectId) || !entry) return prefs;
  const current = prefs.favoriteObjects[projectId] ?? [];
  const list = current.some((kept) => sameRef(kept, entry))
    ? current.filter((kept) => !sameRef(kept, entry))
    : [entry, ...current].slice(0, FAVORITE_OBJECTS_PER_PROJECT);
  return { ...prefs, favoriteObjects: withList(prefs.favoriteObjects, projectId, list) };
}

export function isFavoriteObject(prefs: NavigationPrefs, projectId: string, ref: Pick<NavigationObjectRef, "type" | "id">): boolean {
  return (prefs.favoriteObjects[projectId] ?? []).some((kept) => sameRef(kept, ref));
}

/** Takes the object out of the project's recents and favourites. */
export function forgetObject(prefs: NavigationPrefs, projectId: string, ref: Pick<NavigationObjectRef, "type" | "id">): NavigationPrefs {
  const recent = prefs.recentObjects[projectId];
  const favorite = prefs.favoriteObjects[projectId];
  const inRecent = recent?.some((kept) => sameRef(kept, ref)) ?? false;
  const inFavorite = favorite?.some((kept) => sameRef(kept, ref)) ?? false;
  if (!inRecent && !inFavorite) return prefs;
  return {
    ...prefs,
    recentObjects: inRecent && recent ? withList(prefs.recentObjects, projectId, recent.filter((kept) => !sameRef(kept, ref))) : prefs.recentObjects,
    favoriteObjects:
      inFavorite && favorite ? withList(prefs.favoriteObjects, projectId, favorite.filter((kept) => !sameRef(kept, ref))) : prefs.favoriteObjects,
  };
}

/** Drops the projects (and their object lists) that no longer exist. */
export function pruneNavigationPrefs(prefs: NavigationPrefs, existingProjectIds: Iterable<string>): NavigationPrefs {
  const existing = new Set(existingProjectIds);
  const recentProjects = prefs.recentProjects.filter((entry) => existing.has(entry.id));
  const favoriteProjects = prefs.favoriteProjects.filter((id) => existing.has(id));
  const keepMap = (map: Record<string, NavigationObjectRef[]>) => {
    const keys = Object.keys(map);
    if (keys.every((key) => existing.has(key))) return map;
    return Object.fromEntries(keys.filter((key) => existing.has(key)).map((key) => [key, map[key] ?? []]));
  };
  const recentObjects = keepMap(prefs.recentObjects);
  const favoriteObjects = keepMap(prefs.favoriteObjects);
  if (
    recentProjects.length === prefs.recentProjects.length &&
    favoriteProjects.length === prefs.favoriteProjects.length &&
    recentObjects === prefs.recentObjects &&
    favoriteObjects === prefs.favoriteObjects
  ) {
    return prefs;
  }
  return { v: 1, recentProjects, favoriteProjects, recentObjects, favoriteObjects };
}

// ---- The store: one cached record for the signed-in account. ----

type WebStorage = Pick<Storage, "getItem" | "setItem">;

interface StorageEventSource {
  addEventListener(type: "storage", listener: (event: Event) => void): void;
  removeEventListener(type: "storage", listener: (event: Event) => void): void;
}

export interface NavigationPrefsEnvironment {
  /** Asked at every read and write: storage may become available or refuse at any time. */
  storage?: () => WebStorage | null;
  /** Where other tabs' changes arrive. */
  events?: StorageEventSource | null;
  getOwner?: () => string | null;
  subscribeOwner?: (listener: () => void) => () => void;
}

export interface NavigationPrefsStore {
  read(): NavigationPrefs;
  /** Writes and notifies only when `change` answers a different record; answers the record now in use. */
  update(change: (prefs: NavigationPrefs) => NavigationPrefs): NavigationPrefs;
  subscribe(listener: () => void): () => void;
  dispose(): void;
}

export function createNavigationPrefsStore(environment: NavigationPrefsEnvironment = {}): NavigationPrefsStore {
  const storage = environment.storage ?? (() => pageValue(() => globalThis.localStorage));
  const events = environment.events === undefined ? pageValue<StorageEventSource>(() => globalThis.window) : environment.events;
  const getOwner = environment.getOwner ?? getLocalDataOwner;
  const subscribeOwner = environment.subscribeOwner ?? ((listener: () => void) => subscribeLocalDataOwner(() => listener()));

  let cache: { owner: string; prefs: NavigationPrefs } | null = null;
  const listeners = new Set<() => void>();
  let undo: (() => void)[] | null = null;

  const notify = () => {
    for (const listener of [...listeners]) listener();
  };

  const onStorage = (event: Event) => {
    const key = (event as StorageEvent).key;
    // A null key is a cleared storage.
    if (key !== null && !key.startsWith(NAVIGATION_PREFS_KEY_PREFIX)) return;
    const owner = cache?.owner ?? getOwner();
    if (key !== null && owner !== null && key !== navigationPrefsKey(owner)) return;
    cache = null;
    notify();
  };

  const listen = () => {
    if (undo) return;
    const stopOwner = subscribeOwner(() => {
      cache = null;
      notify();
    });
    undo = [stopOwner];
    if (events) {
      events.addEventListener("storage", onStorage);
      undo.push(() => events.removeEventListener("storage", onStorage));
    }
  };

  const read = (): NavigationPrefs => {
    listen();
    const owner = getOwner();
    if (owner === null) return EMPTY_NAVIGATION_PREFS;
    if (cache?.owner === owner) return cache.prefs;
    const text = pageValue(() => storage()?.getItem(navigationPrefsKey(owner)));
    cache = { owner, prefs: parseNavigationPrefs(text) };
    return cache.prefs;
  };

  const update = (change: (prefs: NavigationPrefs) => NavigationPrefs): NavigationPrefs => {
    const current = read();
    const owner = getOwner();
    if (owner === null) return current;
    const changed = change(current);
    if (changed === current) return current;
    const next = normalizeNavigationPrefs(changed);
    const text = JSON.stringify(next);
    if (text === JSON.stringify(current)) return current;
    cache = { owner, prefs: next };
    try {
      storage()?.setItem(navigationPrefsKey(owner), text);
    } catch {
      // Full or refused storage: this session keeps the change in memory.
    }
    notify();
    return next;
  };

  return {
    read,
    update,
    subscribe(listener) {
      listen();
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    dispose() {
      for (const stop of undo ?? []) stop();
      undo = null;
      listeners.clear();
      cache = null;
    },
  };
}

let pageStore: NavigationPrefsStore | null = null;
const navigationPrefs = (): NavigationPrefsStore => (pageStore ??= createNavigationPrefsStore());

export const readNavigationPrefs = (): NavigationPrefs => navigationPrefs().read();
export const updateNavigationPrefs = (change: (prefs: NavigationPrefs) => NavigationPrefs): NavigationPrefs => navigationPrefs().update(change);
export const subscribeNavigationPrefs = (listener: () => void): (() => void) => navigationPrefs().subscribe(listener);
