// Looking up a product of the library by typed text (copy from another product, product
// replacement), and the slug that names new custom types after their name.
import type { DeviceType } from "../model/records";

export const SEARCH_MIN_CHARS = 2;
export const SEARCH_MAX_SHOWN = 30;

/** Lower case, trimmed, runs of anything but a-z and 0-9 as one hyphen, none at either end. */
export function librarySlug(text: string): string {
  return text
    .toLowerCase()
    .trim()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

/** Manufacturer and model (or the name) joined by " · ", then the part number; the name alone when both are missing. */
export function productLabel(type: Pick<DeviceType, "name" | "manufacturer" | "model" | "partNumber">): string {
  const head = [text(type.manufacturer), text(type.model) || text(type.name)].filter((part) => part !== "");
  const hasMakeOrModel = text(type.manufacturer) !== "" || text(type.model) !== "";
  const first = hasMakeOrModel ? head.join(" · ") : text(type.name);
  return text(type.partNumber) !== "" ? `${first} · ${text(type.partNumber)}` : first;
}

export type ProductSearch =
  | { state: "short"; results: []; truncated: false }
  | { state: "none"; results: []; truncated: false }
  | { state: "found"; results: DeviceType[]; truncated: boolean };

/** The candidates whose name, manufacturer, model or part number (joined, lower-cased) hold the text. */
export function searchProducts(candidates: readonly DeviceType[], query: string): ProductSearch {
  const wanted = query.trim().toLowerCase();
  if (wanted.length < SEARCH_MIN_CHARS) return { state: "short", results: [], truncated: false };
  const matches: DeviceType[] = [];
  let truncated = false;
  for (const type of candidates) {
    const haystack = [type.name, type.manufacturer, type.model, type.partNumber].map(text).join(" ").toLowerCase();
    if (!haystack.includes(wanted)) continue;
    if (matches.length === SEARCH_MAX_SHOWN) {
      truncated = true;
      break;
    }
    matches.push(type);
  }
  return matches.length === 0 ? { state: "none", results: [], truncated: false } : { state: "found", results: matches, truncated };
}
