// The properties panel's width: kept in local storage, limited to 280..560 pixels, 320 at first.
import { pageLocalStorage } from "../../platform/pageValues";

export const PROPERTIES_WIDTH_KEY = "av-schematic-properties-width";
export const MIN_PROPERTIES_WIDTH = 280;
export const MAX_PROPERTIES_WIDTH = 560;
export const DEFAULT_PROPERTIES_WIDTH = 320;

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;

export const clampPropertiesWidth = (width: number): number => Math.min(MAX_PROPERTIES_WIDTH, Math.max(MIN_PROPERTIES_WIDTH, width));

/** The stored width when it is a number from 280 to 560; anything else (or no storage) gives 320. */
export function readPropertiesWidth(storage: Storage | null = pageLocalStorage()): number {
  let stored: string | null = null;
  try {
    stored = storage?.getItem(PROPERTIES_WIDTH_KEY) ?? null;
  } catch {
    return DEFAULT_PROPERTIES_WIDTH;
  }
  if (stored === null || stored.trim() === "") return DEFAULT_PROPERTIES_WIDTH;
  const width = Number(stored);
  return Number.isFinite(width) && width >= MIN_PROPERTIES_WIDTH && width <= MAX_PROPERTIES_WIDTH ? width : DEFAULT_PROPERTIES_WIDTH;
}

export function storePropertiesWidth(width: number, storage: Storage | null = pageLocalStorage()): void {
  try {
    storage?.setItem(PROPERTIES_WIDTH_KEY, String(clampPropertiesWidth(width)));
  } catch {
    // The width then lasts while the page is open.
  }
}

/**
 * The width while the handle on the panel's inner (left) edge is dragged: the width at the start
 * minus the distance the pointer moved to the right.
 */
export function draggedPropertiesWidth(startWidth: number, startX: number, currentX: number): number {
  return clampPropertiesWidth(startWidth - (currentX - startX));
}
