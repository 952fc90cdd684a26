// The project navigation's items and groups, the phone's other views, and the stored collapse flag.
import { markForTranslation } from "../../i18n";
import type { ViewId } from "../../goTo/views";

export const NAV_COLLAPSED_KEY = "av-schematic-nav-collapsed";

export interface NavGroup {
  /** Marked for translation; null for the top items without a title. */
  title: string | null;
  views: readonly ViewId[];
}

/** The desktop's items in order; the proposals only where the project has them. */
export function navGroups(showProposals: boolean): NavGroup[] {
  return [
    { title: null, views: showProposals ? ["overview", "field", "history", "proposals"] : ["overview", "field", "history"] },
    { title: markForTranslation("ENGINEERING"), views: ["schematic", "frontPanel", "network", "equipmentSchedule"] },
    { title: markForTranslation("LAYOUTS"), views: ["deviceLayout", "rack", "dinPanels"] },
    { title: markForTranslation("CABLING"), views: ["cableList"] },
    { title: markForTranslation("COMMISSIONING"), views: ["commissioning"] },
  ];
}

/** The views the phone bar holds itself; "Altro" is active for every other one. */
export const PHONE_BAR_VIEWS: readonly ViewId[] = ["field", "cableList", "commissioning"];

/** The phone sheet's list of other views, in order. */
export function phoneOtherViews(showProposals: boolean): ViewId[] {
  const views: ViewId[] = ["overview", "schematic", "deviceLayout", "rack", "cableList", "commissioning", "equipmentSchedule", "frontPanel", "network", "dinPanels", "history"];
  return showProposals ? [...views, "proposals"] : views;
}

export interface FlagStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

const pageStorage = (): FlagStorage => window.localStorage;

/** Collapsed unless "0" is stored; collapsed too when storage cannot be read. */
export function readNavCollapsed(storage: () => FlagStorage = pageStorage): boolean {
  try {
    return storage().getItem(NAV_COLLAPSED_KEY) !== "0";
  } catch {
    return true;
  }
}

export function writeNavCollapsed(collapsed: boolean, storage: () => FlagStorage = pageStorage): void {
  try {
    storage().setItem(NAV_COLLAPSED_KEY, collapsed ? "1" : "0");
  } catch {
    // The flag is a convenience: the page keeps the state it shows.
  }
}

/** A small glyph per view, shown alone when the navigation is collapsed. */
export const VIEW_GLYPHS: Readonly<Record<ViewId, string>> = {
  overview: "◎",
  field: "✎",
  history: "⟲",
  proposals: "✉",
  schematic: "⊞",
  frontPanel: "⇄",
  network: "⌬",
  equipmentSchedule: "☰",
  deviceLayout: "▦",
  rack: "▤",
  dinPanels: "⊟",
  cableList: "≣",
  commissioning: "✓",
};
