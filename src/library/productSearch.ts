// The product search of the copy tool and of product replacement: from two characters, the
// candidates that are not kits and whose name, manufacturer, model or part number contain the text.
import { translate } from "../i18n";
import type { DeviceType } from "../model/records";

export const PRODUCT_SEARCH_MIN_CHARS = 2;
export const PRODUCT_SEARCH_SHOWN = 30;

export type ProductSearchResult =
  | { kind: "short"; message: string; products: readonly DeviceType[] }
  | { kind: "none"; message: string; products: readonly DeviceType[] }
  | { kind: "found"; message: string | null; products: readonly DeviceType[] };

const filled = (value: unknown): value is string => typeof value === "string" && value.trim() !== "";

/** Manufacturer and model (or the name alone when both are missing) joined by " · ". */
export function productName(type: Pick<DeviceType, "id" | "name" | "manufacturer" | "model">): string {
  const parts = [type.manufacturer, type.model].filter(filled).map((part) => part.trim());
  return parts.length > 0 ? parts.join(" · ") : type.name || type.id;
}

/** The product's name and " · " with the part number when it has one. */
export function productText(type: Pick<DeviceType, "id" | "name" | "manufacturer" | "model" | "partNumber">): string {
  const name = productName(type);
  return filled(type.partNumber) ? `${name} · ${type.partNumber.trim()}` : name;
}

const isKit = (type: DeviceType) => Array.isArray(type.compositeComponents) && type.compositeComponents.length > 0;

export function searchProducts(candidates: readonly DeviceType[], typed: string): ProductSearchResult {
  const wanted = typed.trim().toLowerCase();
  if (wanted.length < PRODUCT_SEARCH_MIN_CHARS) {
    return { kind: "short", message: translate("Scrivi almeno {0} caratteri per cercare.", [String(PRODUCT_SEARCH_MIN_CHARS)]), products: [] };
  }
  const matches = candidates.filter(
    (type) => type.unresolved !== true && !isKit(type) && [type.name, type.manufacturer, type.model, type.partNumber].filter(filled).join(" ").toLowerCase().includes(wanted),
  );
  if (matches.length === 0) return { kind: "none", message: translate("Nessun prodotto trovato."), products: [] };
  if (matches.length <= PRODUCT_SEARCH_SHOWN) return { kind: "found", message: null, products: matches };
  return {
    kind: "found",
    message: translate("Mostrati i primi {0} risultati: restringi la ricerca.", [String(PRODUCT_SEARCH_SHOWN)]),
    products: matches.slice(0, PRODUCT_SEARCH_SHOWN),
  };
}
