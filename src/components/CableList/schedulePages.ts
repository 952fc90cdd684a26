// The printed cable schedule's pages (print and PDF alike): the ordered entries cut into pages of a
// fixed number of items, group headers counted, never left last on a page, and repeated as
// "(continua)" on a page that starts inside a group.
import { translate, translatePlural } from "../../i18n";
import { noZoneLabel } from "../../utils/zones";
import type { CableRow, OrderedEntry } from "./cableColumns";

export const ITEMS_PER_PAGE = 48;

export type PrintItem = { kind: "group"; label: string; count: number | null } | { kind: "row"; row: CableRow };

/** The text of a group header line: "label (count)", or "label (continua)" on a later page. */
export function groupHeaderText(item: Extract<PrintItem, { kind: "group" }>): string {
  return item.count === null ? translate("{0} (continua)", [item.label]) : `${item.label} (${item.count})`;
}

export function schedulePages(entries: readonly OrderedEntry[], perPage = ITEMS_PER_PAGE): PrintItem[][] {
  const pages: PrintItem[][] = [];
  let page: PrintItem[] = [];
  let group: string | null = null;
  for (const entry of entries) {
    if (page.length >= perPage) {
      // Headers at the bottom go with their rows to the next page.
      let cut = page.length;
      while (cut > 0 && page[cut - 1]!.kind === "group") cut -= 1;
      if (cut === 0) cut = page.length;
      const carried = page.slice(cut);
      pages.push(page.slice(0, cut));
      page = carried;
    }
    if (entry.kind === "group") {
      group = entry.label;
      page.push({ kind: "group", label: entry.label, count: entry.count });
    } else {
      // A page that starts inside a group names it again.
      if (page.length === 0 && pages.length > 0 && group !== null) page.push({ kind: "group", label: group, count: null });
      page.push({ kind: "row", row: entry.row });
    }
  }
  if (page.length > 0 || pages.length === 0) pages.push(page);
  return pages;
}

/** A page's entry in the index: the destination zones of its rows, in order of appearance. */
export function pageZones(page: readonly PrintItem[]): string {
  const zones: string[] = [];
  for (const item of page) {
    if (item.kind !== "row") continue;
    const zone = item.row.zone.trim() || noZoneLabel();
    if (!zones.includes(zone)) zones.push(zone);
  }
  return zones.join(", ");
}

/** The first page's line: rows and columns printed, and the page of the total. */
export function countLine(rows: number, columns: number, current: number, total: number): string {
  const cables = translatePlural(rows, "{n} cavo", "{n} cavi");
  return `${cables} · ${translatePlural(columns, "{n} campo · pag. {0}/{1}", "{n} campi · pag. {0}/{1}", [String(current), String(total)])}`;
}
