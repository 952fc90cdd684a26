// Cover and index pages in front of a document of several sheets: how many index pages, which page
// each sheet lands on, and their page descriptors.
import type { VectorPage } from "../descriptors";
import { normalizeOrientation, normalizePaper, pageSize, type Orientation, type Paper } from "../../sheets/papers";
import { drawCoverPage } from "./cover";
import type { PdfImage } from "./draw";
import { drawIndexPage, standardIndexCapacity, tabularIndexCapacity, tabularIndexGeometry, tabularIndexRect, type IndexEntry } from "./indexPages";
import type { TitleBlockData } from "./titleBlock";
import { sheetGeometry } from "../../sheets/geometry";

export interface CoverIndexPlan {
  entriesPerPage: number;
  indexPages: number;
  /** The cover and the index pages. */
  leading: number;
  total: number;
  paper: Paper;
  orientation: Orientation;
}

/** Entries per index page for a variant on the first sheet's paper. */
export function indexEntriesPerPage(variant: string, paper: Paper, orientation: Orientation): number {
  if (variant === "tabular") return tabularIndexCapacity(tabularIndexRect(tabularIndexGeometry(paper, orientation)).h);
  return standardIndexCapacity(pageSize(paper, orientation).height);
}

export function coverIndexPlan(sheetCount: number, indexVariant: string, first?: { paper?: unknown; orientation?: unknown }): CoverIndexPlan {
  const paper = normalizePaper(first?.paper ?? "A3");
  const orientation = normalizeOrientation(first?.orientation ?? "landscape");
  const entriesPerPage = indexEntriesPerPage(indexVariant, paper, orientation);
  const indexPages = Math.ceil(sheetCount / entriesPerPage);
  const leading = 1 + indexPages;
  return { entriesPerPage, indexPages, leading, total: sheetCount + leading, paper, orientation };
}

/** The page a sheet at `position` (0-based) lands on. */
export function entryPage(plan: CoverIndexPlan, position: number): number {
  return position + 1 + plan.leading;
}

export interface CoverIndexOptions {
  prefix: string;
  sectionTitle: string;
  coverVariant: string;
  indexVariant: string;
  titleBlock: TitleBlockData;
  /** The document's sheets in order, with their index labels. */
  sheets: readonly { label: string; paper?: unknown; orientation?: unknown }[];
  organizationLogo?: PdfImage | null;
  clientLogo?: PdfImage | null;
}

/** The cover and index page descriptors, and the plan they follow. */
export function coverAndIndexPages(options: CoverIndexOptions): { plan: CoverIndexPlan; pages: VectorPage[] } {
  const plan = coverIndexPlan(options.sheets.length, options.indexVariant, options.sheets[0]);
  const { paper, orientation } = plan;
  const entries: IndexEntry[] = options.sheets.map((sheet, i) => ({ label: sheet.label, page: entryPage(plan, i) }));
  const cover: VectorPage = {
    id: `${options.prefix}-cover`,
    kind: "cover",
    paper,
    orientation,
    drawVector: (doc) =>
      drawCoverPage(doc, {
        variant: options.coverVariant,
        sectionTitle: options.sectionTitle,
        titleBlock: options.titleBlock,
        geometry: sheetGeometry({ paper, orientation }),
        organizationLogo: options.organizationLogo ?? null,
        clientLogo: options.clientLogo ?? null,
      }),
  };
  const pages: VectorPage[] = [cover];
  for (let n = 1; n <= plan.indexPages; n += 1) {
    const slice = entries.slice((n - 1) * plan.entriesPerPage, n * plan.entriesPerPage);
    pages.push({
      id: `${options.prefix}-index-${n}`,
      kind: "index",
      paper,
      orientation,
      drawVector: (doc) =>
        drawIndexPage(doc, {
          variant: options.indexVariant,
          sectionTitle: options.sectionTitle,
          entries: slice,
          page: 1 + n,
          total: plan.total,
          titleBlock: options.titleBlock,
          paper,
          orientation,
          logo: options.organizationLogo ?? null,
        }),
    });
  }
  return { plan, pages };
}
