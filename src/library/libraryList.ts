// The library list shared by the sidebar, the library modal and the library page: the types the
// user library holds (built-in and catalogue ones with their overrides, then custom ones), the
// search and the filters, groups by category and paging.
import { compareNatural } from "../utils/naturalOrder";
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

/** The search matches, case-insensitively, the trimmed text inside name, part number, manufacturer or model. */
export function matchesSearch(type: DeviceType, search: string): boolean {
  const wanted = search.trim().toLowerCase();
  if (wanted === "") return true;
  return [type.name, type.partNumber, type.manufacturer, type.model].some((field) => text(field).toLowerCase().includes(wanted));
}

/** The category choices (sorted by title) and the manufacturers (plain locale order) present. */
export function filterChoices(types: readonly DeviceType[]): { categories: { id: string; title: string }[]; manufacturers: string[] } {
  const categories = [...new Set(types.map(categoryOf))].map((id) => ({ id, title: categoryTitle(id) }));
  categories.sort((a, b) => a.title.localeCompare(b.title));
  const manufacturers = [...new Set(types.map((type) => text(type.manufacturer)).filter((name) => name !== ""))].sort((a, b) => a.localeCompare(b));
  return { categories, manufacturers };
}

/** One group per category (by title), the matching types by name; empty groups left out. */
export function libraryGroups(types: readonly DeviceType[], filter: LibraryFilter): LibraryGroup[] {
  const groups = new Map<string, DeviceType[]>();
  for (const type of types) {
    const category = categoryOf(type);
    if (filter.category !== "" && category !== filter.category) continue;
    if (filter.manufacturer !== "" && text(type.manufacturer) !== filter.manufacturer) continue;
    if (!matchesSearch(type, filter.search)) continue;
    const list = groups.get(category);
    if (list) list.push(type);
    else groups.set(category, [type]);
  }
  return [...groups]
    .map(([category, list]) => ({ category, title: categoryTitle(category), types: list.sort((a, b) => compareNatural(text(a.name), text(b.name)) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0)) }))
    .sort((a, b) => a.title.localeCompare(b.title));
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
