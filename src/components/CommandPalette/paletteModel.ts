// What a palette shows: groups of rows, each row with its actions and, for objects that can be
// kept, a favourite star. The dashboard and project palettes build these; the window only shows them.

export interface PaletteAction {
  label: string;
  run(): void;
  /** Runs with the window left open and the focus back in the search field. */
  keepOpen?: boolean;
}

export interface PaletteItem {
  key: string;
  title: string;
  subtitle?: string;
  badge?: string;
  /** The object is gone: shown struck through. */
  missing?: boolean;
  actions: PaletteAction[];
  favorite?: { on: boolean; toggle(): void };
}

export interface PaletteGroup {
  key: string;
  label: string;
  note?: string;
  items: PaletteItem[];
}

/** Groups with no row and no note are left out. */
export function shownGroups(groups: readonly PaletteGroup[]): PaletteGroup[] {
  return groups.filter((group) => group.items.length > 0 || (group.note !== undefined && group.note !== ""));
}

/** Whether a text as shown holds the query (already trimmed): both lower-cased. */
export function containsQuery(text: string | undefined, query: string): boolean {
  return query === "" || (text ?? "").toLowerCase().includes(query.toLowerCase());
}
