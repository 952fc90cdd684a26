// The keyset pages of the history tabs (newest first by creation time, then id): where the next
// page starts. No imports, so the stand-in's client suite pages with the same filter.
export const HISTORY_PAGE_SIZE = 50;

/**
 * Where the next page starts. `createdAt` is the text the server sent, microseconds included:
 * a Date would cut it to milliseconds and the page would skip rows of the same millisecond.
 */
export interface PageCursor {
  createdAt: string;
  id: string;
}

export interface HistoryPage<T> {
  rows: T[];
  next: PageCursor | null;
}

// A value inside a logic tree is quoted: a timestamp's "+" and ":" stay part of it.
const quoted = (value: string) => `"${value.replace(/(["\\])/g, "\\$1")}"`;

/** The filter that starts a page after `cursor`: earlier, or as early with a smaller id. */
export function afterCursor(cursor: PageCursor): string {
  const at = quoted(cursor.createdAt);
  return `created_at.lt.${at},and(created_at.eq.${at},id.lt.${quoted(cursor.id)})`;
}
