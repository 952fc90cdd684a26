// The project palette's rows: the search index's results by type, the favourite and recent objects,
// the ready-made device lists ("Trova") and the views. Everything that reads the project is built
// once per opening (`projectPaletteData`); a keystroke only ranks and groups.
import { translate, translatePlural } from "../../i18n";
import { createGoToLookup, goToViewLabel, type GoToDocument, type GoToLookup, type GoToTarget, type GoToView } from "../../goTo/targets";
import { VIEW_IDS, viewLabel, type ViewId } from "../../goTo/views";
import { buildSearchIndex, searchProject, type SearchDocument, type SearchEntry, type SearchType } from "../../utils/projectSearch";
import { deviceListCount, projectDeviceLists, type DeviceList, type DeviceListItem, type DeviceListKey, type DeviceListTypes } from "../../utils/specialQueries";
import type { ZoneFilter } from "../../utils/zones";
import type { KitInstance } from "../../model/records";
import { NAVIGATION_OBJECT_TYPES, type NavigationObjectRef, type NavigationObjectType } from "../../storage/navigationPrefs";
import { containsQuery, type PaletteAction, type PaletteGroup, type PaletteItem } from "../CommandPalette/paletteModel";

/** The search index's cap in this palette. */
export const PALETTE_SEARCH_LIMIT = 80;
/** Rows shown inside a ready-made list. */
export const LIST_ROW_LIMIT = 300;

type ReferenceType = NavigationObjectType;
type ObjectReference = NavigationObjectRef;

const isReferenceType = (type: string): type is ReferenceType => (NAVIGATION_OBJECT_TYPES as readonly string[]).includes(type);

// The views "Vai a" lists, in order; the proposals are reached from the navigation only.
const PALETTE_VIEWS: readonly ViewId[] = VIEW_IDS.filter((view) => view !== "proposals");

export interface ProjectPaletteDocument extends SearchDocument, GoToDocument {
  kitInstances: readonly KitInstance[];
}

export interface ProjectPaletteData {
  index: readonly SearchEntry[];
  entries: ReadonlyMap<string, SearchEntry>;
  lookup: GoToLookup;
  lists: readonly DeviceList[];
}

const entryKey = (type: string, id: string) => `${type}\u0000${id}`;

/** What one opening of the palette reads of the project. */
export function projectPaletteData(doc: ProjectPaletteDocument, zoneFilter: ZoneFilter, types?: DeviceListTypes): ProjectPaletteData {
  const index = buildSearchIndex(doc);
  const entries = new Map<string, SearchEntry>();
  for (const entry of index) if (!entries.has(entryKey(entry.type, entry.id))) entries.set(entryKey(entry.type, entry.id), entry);
  const lists = projectDeviceLists({ devices: doc.devices, connections: doc.connections, kitInstances: doc.kitInstances, zoneFilter, ...(types ? { types } : {}) });
  return { index, entries, lookup: createGoToLookup(doc), lists };
}

export interface ProjectPaletteActions {
  reveal(target: GoToTarget, view: GoToView): void;
  openView(view: ViewId): void;
  recordRecent(reference: ObjectReference): void;
  toggleFavorite(reference: ObjectReference): void;
  forget(reference: ObjectReference): void;
  /** Enters a ready-made list, or leaves it with null. */
  enterList(key: DeviceListKey | null): void;
}

export interface ProjectPaletteInput {
  query: string;
  data: ProjectPaletteData;
  phone: boolean;
  favorites: readonly ObjectReference[];
  recents: readonly ObjectReference[];
  enteredList: DeviceListKey | null;
  /** The caller's groups, after the objects and before "Vai a". */
  extraGroups?: readonly PaletteGroup[];
  actions: ProjectPaletteActions;
}

const SEARCH_GROUPS: readonly { type: SearchType; label: () => string }[] = [
  { type: "device", label: () => translate("Dispositivi") },
  { type: "connection", label: () => translate("Cavi") },
  { type: "issue", label: () => translate("Issue") },
  { type: "rack", label: () => translate("Rack") },
  { type: "zone", label: () => translate("Zone") },
  { type: "subnet", label: () => translate("Subnet") },
  { type: "vlan", label: () => translate("VLAN") },
  { type: "revision", label: () => translate("Revisioni") },
  { type: "lifecycle", label: () => translate("Ciclo di vita") },
];

function typeBadge(type: ReferenceType): string {
  switch (type) {
    case "device":
      return translate("Dispositivo");
    case "connection":
      return translate("Cavo");
    case "issue":
      return translate("Issue");
    case "rack":
      return translate("Rack");
    case "zone":
      return translate("Zona");
    case "subnet":
      return translate("Subnet");
    case "vlan":
      return translate("VLAN");
  }
}

/** The views that can show the object, the field screen first on a phone. */
export function destinationsOf(target: GoToTarget, lookup: GoToLookup, phone: boolean): GoToView[] {
  const views = lookup.viewsOf(target);
  if (!phone || !views.includes("field")) return views;
  return ["field", ...views.filter((view) => view !== "field")];
}

interface ObjectRow {
  key: string;
  target: GoToTarget;
  title: string;
  subtitle?: string;
  badge?: string;
}

function objectItem(row: ObjectRow, input: ProjectPaletteInput, favoriteKeys: ReadonlySet<string>): PaletteItem {
  const { target } = row;
  const { actions } = input;
  const reference = isReferenceType(target.type) ? { type: target.type, id: target.id, title: row.title.trim() } : null;
  const views = destinationsOf(target, input.data.lookup, input.phone);
  const item: PaletteItem = { key: row.key, title: row.title, actions: [] };
  if (row.subtitle) item.subtitle = row.subtitle;
  if (row.badge) item.badge = row.badge;
  if (views.length === 0) {
    item.missing = true;
    if (reference) item.actions = [{ label: translate("Rimuovi"), run: () => actions.forget(reference), keepOpen: true }];
  } else {
    item.actions = views.map<PaletteAction>((view) => ({
      label: goToViewLabel(view),
      run: () => {
        if (reference) actions.recordRecent(reference);
        actions.reveal(target, view);
      },
    }));
  }
  if (reference) item.favorite = { on: favoriteKeys.has(entryKey(reference.type, reference.id)), toggle: () => actions.toggleFavorite(reference) };
  return item;
}

function referenceItems(prefix: string, references: readonly ObjectReference[], input: ProjectPaletteInput, favoriteKeys: ReadonlySet<string>): PaletteItem[] {
  return references.map((reference) => {
    const entry = input.data.entries.get(entryKey(reference.type, reference.id));
    return objectItem(
      {
        key: `${prefix}:${reference.type}:${reference.id}`,
        target: { type: reference.type, id: reference.id },
        title: entry?.title || reference.title || reference.id,
        badge: typeBadge(reference.type),
      },
      input,
      favoriteKeys,
    );
  });
}

function viewsGroup(query: string, actions: ProjectPaletteActions): PaletteGroup {
  const items = PALETTE_VIEWS.filter((view) => containsQuery(viewLabel(view), query)).map<PaletteItem>((view) => ({
    key: `view:${view}`,
    title: viewLabel(view),
    subtitle: translate("Vista"),
    actions: [{ label: translate("Apri"), run: () => actions.openView(view) }],
  }));
  return { key: "views", label: translate("Vai a"), items };
}

function findGroup(lists: readonly DeviceList[], actions: ProjectPaletteActions): PaletteGroup {
  return {
    key: "find",
    label: translate("Trova"),
    items: lists.map((list) => ({
      key: `find:${list.key}`,
      title: `${list.title} · ${deviceListCount(list)}`,
      subtitle: list.hint,
      actions: [{ label: translate("Mostra"), run: () => actions.enterList(list.key), keepOpen: true }],
    })),
  };
}

function listRow(row: DeviceListItem, input: ProjectPaletteInput, favoriteKeys: ReadonlySet<string>): PaletteItem {
  const key = `list:${row.type}:${row.id}`;
  const title = row.kitId !== undefined ? `   ${row.title}` : row.title;
  if (row.type === "device") return objectItem({ key, target: { type: "device", id: row.id }, title, subtitle: row.subtitle }, input, favoriteKeys);
  const item: PaletteItem = { key, title, actions: [] };
  if (row.subtitle) item.subtitle = row.subtitle;
  if (row.type === "kit") item.badge = translate("Kit");
  return item;
}

function insideList(list: DeviceList, input: ProjectPaletteInput, favoriteKeys: ReadonlySet<string>): PaletteGroup[] {
  const rows = list.items.filter((row) => containsQuery(row.title, input.query) || containsQuery(row.subtitle, input.query));
  const devices = rows.filter((row) => row.type === "device").length;
  return [
    {
      key: "find-list",
      label: translate("Trova · {0}", [list.title]),
      note: list.hint,
      items: [{ key: "find-back", title: translate("← Tutte le ricerche"), actions: [{ label: translate("Indietro"), run: () => input.actions.enterList(null), keepOpen: true }] }],
    },
    {
      key: "find-rows",
      label: translatePlural(devices, "{n} dispositivo", "{n} dispositivi"),
      items: rows.slice(0, LIST_ROW_LIMIT).map((row) => listRow(row, input, favoriteKeys)),
    },
  ];
}

export function projectPaletteGroups(input: ProjectPaletteInput): PaletteGroup[] {
  const { query, data } = input;
  const favoriteKeys = new Set(input.favorites.map((reference) => entryKey(reference.type, reference.id)));
  const entered = input.enteredList === null ? undefined : data.lists.find((list) => list.key === input.enteredList);
  if (entered) return insideList(entered, input, favoriteKeys);

  const extra = input.extraGroups ?? [];
  if (query === "") {
    return [
      { key: "favorites", label: translate("Preferiti"), items: referenceItems("favorite", input.favorites, input, favoriteKeys) },
      { key: "recents", label: translate("Recenti"), items: referenceItems("recent", input.recents, input, favoriteKeys) },
      findGroup(data.lists, input.actions),
      ...extra,
      viewsGroup(query, input.actions),
    ];
  }
  const results = searchProject(data.index, query, PALETTE_SEARCH_LIMIT);
  const groups = SEARCH_GROUPS.map<PaletteGroup>(({ type, label }) => ({
    key: `search:${type}`,
    label: label(),
    items: results
      .filter((result) => result.entry.type === type)
      .map((result) =>
        objectItem({ key: `${type}:${result.entry.id}`, target: { type, id: result.entry.id }, title: result.entry.title, subtitle: result.subtitle }, input, favoriteKeys),
      ),
  }));
  return [...groups, ...extra, viewsGroup(query, input.actions)];
}
