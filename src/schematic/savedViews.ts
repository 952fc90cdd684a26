// Saved views of the schematic (viewport, zone filter, hidden cable types, dimmed categories,
// presentation filters and layers), kept per project in local storage and shared between tabs;
// and the screen-only layers they carry.
import { markForTranslation, translate } from "../i18n";
import { pageLocalStorage } from "../platform/pageValues";
import { normalizeFilters, NONE_VALUE, type FacetSelection } from "./visualFilters";

export const SAVED_VIEWS_PREFIX = "zunta-saved-views:";
export const SAVED_VIEWS_LIMIT = 50;
const NAME_LIMIT = 80;

export const LAYER_KEYS = ["cables", "cableLabels", "portCaptions", "portNumbers", "partNumbers"] as const;
export type LayerKey = (typeof LAYER_KEYS)[number];
export type Layers = Readonly<Record<LayerKey, boolean>>;
export const ALL_LAYERS: Layers = { cables: true, cableLabels: true, portCaptions: true, portNumbers: true, partNumbers: true };

const LAYER_LABELS: Readonly<Record<LayerKey, string>> = {
  cables: markForTranslation("Cavi"),
  cableLabels: markForTranslation("Codici cavo"),
  portCaptions: markForTranslation("Didascalie porte"),
  portNumbers: markForTranslation("Numeri porta"),
  partNumbers: markForTranslation("Modello / part number"),
};

export function layerLabel(key: LayerKey): string {
  // i18n-marked: the labels of LAYER_LABELS
  return translate(LAYER_LABELS[key]);
}

/** True unless stored as false. */
export function normalizeLayers(raw: unknown): Layers {
  const source = raw !== null && typeof raw === "object" ? (raw as Record<string, unknown>) : {};
  return Object.fromEntries(LAYER_KEYS.map((key) => [key, source[key] !== false])) as unknown as Layers;
}

/** The live canvas's classes for its hidden layers ("layer-off-" and the key). */
export function layerClasses(layers: Layers): string {
  return LAYER_KEYS.filter((key) => !layers[key])
    .map((key) => `layer-off-${key}`)
    .join(" ");
}

export interface Viewport {
  x: number;
  y: number;
  scale: number;
}

export interface SavedView {
  v: 2;
  id: string;
  name: string;
  view: string;
  viewport: Viewport;
  zoneFilter: readonly string[];
  hiddenCableTypes: readonly string[];
  dimmedCategories: readonly string[];
  filters: FacetSelection;
  layers: Layers;
  savedAt: number;
}

const texts = (raw: unknown): string[] => (Array.isArray(raw) ? [...new Set(raw.filter((value): value is string => typeof value === "string"))] : []);
const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** A stored entry as a saved view, or null when it has no text id, no valid viewport or no name. */
export function normalizeSavedView(raw: unknown): SavedView | null {
  if (raw === null || typeof raw !== "object" || Array.isArray(raw)) return null;
  const entry = raw as Record<string, unknown>;
  if (typeof entry.id !== "string" || entry.id === "") return null;
  const viewport = entry.viewport as Record<string, unknown> | null | undefined;
  if (!viewport || typeof viewport !== "object" || !finite(viewport.x) || !finite(viewport.y) || !finite(viewport.scale) || viewport.scale <= 0) return null;
  const name = typeof entry.name === "string" ? entry.name.trim().slice(0, NAME_LIMIT) : "";
  if (name === "") return null;
  return {
    v: 2,
    id: entry.id,
    name,
    view: typeof entry.view === "string" && entry.view !== "" ? entry.view : "schematic",
    viewport: { x: viewport.x, y: viewport.y, scale: viewport.scale },
    zoneFilter: texts(entry.zoneFilter),
    hiddenCableTypes: texts(entry.hiddenCableTypes),
    dimmedCategories: texts(entry.dimmedCategories),
    filters: normalizeFilters(entry.filters),
    layers: normalizeLayers(entry.layers),
    savedAt: finite(entry.savedAt) ? entry.savedAt : 0,
  };
}

/** A stored list: not JSON or not a list is none; bad and repeated entries dropped; at most 50. */
export function parseSavedViews(text: string | null): SavedView[] {
  if (text === null) return [];
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(raw)) return [];
  const seen = new Set<string>();
  const out: SavedView[] = [];
  for (const entry of raw) {
    const view = normalizeSavedView(entry);
    if (!view || seen.has(view.id)) continue;
    seen.add(view.id);
    out.push(view);
    if (out.length === SAVED_VIEWS_LIMIT) break;
  }
  return out;
}

let saveCounter = 0;

/** "sv-", the time in base 36, a hyphen and the number of saves since the page was loaded. */
export function newSavedViewId(now: number = Date.now()): string {
  saveCounter += 1;
  return `sv-${now.toString(36)}-${saveCounter}`;
}

export interface ApplyContext {
  zoneKeys: ReadonlySet<string>;
  minScale: number;
  maxScale: number;
  rackIds: ReadonlySet<string>;
  vlanIds: ReadonlySet<string>;
}

export interface AppliedView {
  viewport: Viewport;
  zoneFilter: string[] | null;
  hiddenCableTypes: string[];
  dimmedCategories: string[];
  filters: FacetSelection;
  layers: Layers;
  droppedZones: number;
}

/** What opening a saved view sets: zones that no longer exist dropped, the scale within bounds. */
export function applySavedView(view: SavedView, context: ApplyContext): AppliedView {
  const zones = view.zoneFilter.filter((key) => context.zoneKeys.has(key));
  const keep = (ids: ReadonlySet<string>) => (value: string) => value === NONE_VALUE || ids.has(value);
  return {
    viewport: { ...view.viewport, scale: Math.min(context.maxScale, Math.max(context.minScale, view.viewport.scale)) },
    zoneFilter: zones.length > 0 ? zones : null,
    hiddenCableTypes: [...view.hiddenCableTypes],
    dimmedCategories: [...view.dimmedCategories],
    filters: { ...view.filters, racks: view.filters.racks.filter(keep(context.rackIds)), vlans: view.filters.vlans.filter(keep(context.vlanIds)) },
    layers: view.layers,
    droppedZones: view.zoneFilter.length - zones.length,
  };
}

export type SaveAnswer = { ok: true } | { ok: false; reason: "full" | "unavailable" };

export interface SavedViewStore {
  list(projectId: string): readonly SavedView[];
  /** Replaces the view of the same id, else appends; a 51st view is refused, not dropped. */
  save(projectId: string, view: SavedView): SaveAnswer;
  remove(projectId: string, id: string): void;
  subscribe(listener: () => void): () => void;
}

export interface StoreEnvironment {
  storage(): Pick<Storage, "getItem" | "setItem"> | null;
  /** Where another tab's storage events arrive. */
  events?: Pick<Window, "addEventListener" | "removeEventListener"> | null;
}

export function createSavedViewStore(env: StoreEnvironment): SavedViewStore {
  const cache = new Map<string, readonly SavedView[]>();
  const listeners = new Set<() => void>();
  const notify = () => {
    for (const listener of listeners) listener();
  };
  const read = (projectId: string): readonly SavedView[] => {
    let list = cache.get(projectId);
    if (!list) {
      let text: string | null = null;
      try {
        text = env.storage()?.getItem(SAVED_VIEWS_PREFIX + projectId) ?? null;
      } catch {
        text = null;
      }
      list = parseSavedViews(text);
      cache.set(projectId, list);
    }
    return list;
  };
  const write = (projectId: string, list: readonly SavedView[]): boolean => {
    try {
      const storage = env.storage();
      if (!storage) return false;
      storage.setItem(SAVED_VIEWS_PREFIX + projectId, JSON.stringify(list));
    } catch {
      return false;
    }
    cache.set(projectId, list);
    notify();
    return true;
  };
  const onStorage = (event: StorageEvent) => {
    if (event.key !== null && !event.key.startsWith(SAVED_VIEWS_PREFIX)) return;
    cache.clear();
    notify();
  };
  return {
    list: read,
    save(projectId, view) {
      const list = read(projectId);
      const at = list.findIndex((entry) => entry.id === view.id);
      if (at < 0 && list.length >= SAVED_VIEWS_LIMIT) return { ok: false, reason: "full" };
      const next = at < 0 ? [...list, view] : list.map((entry, i) => (i === at ? view : entry));
      return write(projectId, next) ? { ok: true } : { ok: false, reason: "unavailable" };
    },
    remove(projectId, id) {
      const list = read(projectId);
      if (list.some((entry) => entry.id === id)) write(projectId, list.filter((entry) => entry.id !== id));
    },
    subscribe(listener) {
      if (listeners.size === 0) env.events?.addEventListener("storage", onStorage);
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0) env.events?.removeEventListener("storage", onStorage);
      };
    },
  };
}

/** The page's saved views. */
export const savedViews: SavedViewStore = createSavedViewStore({
  storage: pageLocalStorage,
  events: typeof window !== "undefined" ? window : null,
});
