// The library list shared by the sidebar, the library modal and the library page: the types the
// user library holds (built-in and catalogue ones with their overrides, then custom ones), the
// search and the filters, groups by category and paging.
import { compareNaturalKeys, naturalKey } from "../utils/naturalOrder";
import { categoryTitle } from "./categories";
import { DEVICE_LIBRARY, getLiveDeviceType, listCustomDeviceTypes } from "./deviceLibrary";
import type { DeviceType } from "../model/records";

export const PAGE_SIZE = 120;

/** Every library type as the user sees it: built-in and catalogue (overrides applied), then custom. */
export function libraryTypes(): DeviceType[] {
  const builtIn = DEVICE_LIBRARY.map((type) => getLiveDeviceType(type.id) ?? type);
  const known = new Set(builtIn.map((type) => type.id));
  return [...builtIn, ...listCustomDeviceTypes().filter((type) => !known.has(type.id))];
}

export interface LibraryFilter {
  search: string;
  /** A category id, or "" for every category. */
  category: string;
  /** A manufacturer, or "" for every one. */
  manufacturer: string;
}

export interface LibraryGroup {
  category: string;
  title: string;
  types: DeviceType[];
}

const categoryOf = (type: DeviceType) => (typeof type.category === "string" && type.category !== "" ? type.category : "custom");
const text = (value: unknown) => (typeof value === "string" ? value : "");

/** The category choices (sorted by title) and the manufacturers (plain locale order) present. */
export function filterChoices(types: readonly DeviceType[]): { categories: { id: string; title: string }[]; manufacturers: string[] } {
  const categories = [...new Set(types.map(categoryOf))].map((id) => ({ id, title: categoryTitle(id) }));
  categories.sort((a, b) => a.title.localeCompare(b.title));
  const manufacturers = [...new Set(types.map((type) => text(type.manufacturer)).filter((name) => name !== ""))].sort((a, b) => a.localeCompare(b));
  return { categories, manufacturers };
}

interface IndexedType {
  type: DeviceType;
  /** Name, part number, manufacturer and model in lower case, for the search. */
  fields: string[];
}

// Per list of types (the list keeps one array per library version): the types by category, each
// category already in name order, so a search only filters and never sorts 5,000 names again.
const indexes = new WeakMap<readonly DeviceType[], Map<string, IndexedType[]>>();

function indexOf(types: readonly DeviceType[]): Map<string, IndexedType[]> {
  let index = indexes.get(types);
  if (index) return index;
  const keyed = types.map((type) => ({ type, key: naturalKey(text(type.name)) }));
  keyed.sort((a, b) => compareNaturalKeys(a.key, b.key) || (a.type.id < b.type.id ? -1 : a.type.id > b.type.id ? 1 : 0));
  index = new Map();
  for (const { type } of keyed) {
    const category = categoryOf(type);
    const entry = { type, fields: [type.name, type.partNumber, type.manufacturer, type.model].map((field) => text(field).toLowerCase()) };
    const list = index.get(category);
    if (list) list.push(entry);
    else index.set(category, [entry]);
  }
  indexes.set(types, index);
  return index;
}

/**
 * One group per category (by title), the matching types by name; empty groups left out. The search
 * matches, case-insensitively, the trimmed text inside name, part number, manufacturer or model.
 */
export function libraryGroups(types: readonly DeviceType[], filter: LibraryFilter): LibraryGroup[] {
  const wanted = filter.search.trim().toLowerCase();
  const groups: LibraryGroup[] = [];
  for (const [category, entries] of indexOf(types)) {
    if (filter.category !== "" && category !== filter.category) continue;
    const list: DeviceType[] = [];
    for (const { type, fields } of entries) {
      if (filter.manufacturer !== "" && text(type.manufacturer) !== filter.manufacturer) continue;
      if (wanted !== "" && !fields.some((field) => field.includes(wanted))) continue;
      list.push(type);
    }
    if (list.length > 0) groups.push({ category, title: categoryTitle(category), types: list });
  }
  return groups.sort((a, b) => a.title.localeCompare(b.title));
}

/** The groups cut to the first `limit` types, and how many are left out. */
export function pageOfGroups(groups: readonly LibraryGroup[], limit: number): { groups: LibraryGroup[]; hidden: number } {
  const out: LibraryGroup[] = [];
  let left = limit;
  let total = 0;
  for (const group of groups) {
    total += group.types.length;
    if (left <= 0) continue;
    const types = group.types.slice(0, left);
    left -= types.length;
    out.push({ ...group, types });
  }
  return { groups: out, hidden: Math.max(0, total - limit) };
}

/** The distinct signal types of a type's ports, in first-seen order. */
export function signalTypesOf(type: DeviceType): string[] {
  return [...new Set((Array.isArray(type.ports) ? type.ports : []).map((port) => port.type).filter((id) => typeof id === "string" && id !== ""))];
}
