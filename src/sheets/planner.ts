// The sheet planner: for each region, one readable sheet or tiles (with an optional overview),
// numbered in one sequence over all regions, with key plans, neighbours and warnings.
import { translate, translatePlural } from "../i18n";
import { getPortTypes } from "../library/signalTypes";
import { chooseCuts, crossings } from "./cuts";
import { sheetGeometry, type SheetGeometry } from "./geometry";
import type { LegendEntry } from "./legendStrip";
import { normalizePaper, type Orientation, type Paper } from "./papers";
import {
  fitScale,
  modelFitScale,
  modelMinScale,
  oneDecimal,
  reduceScale,
  referenceTextMm,
  scaleLabel,
  type ScaleChoice,
  type ScaleModel,
} from "./scales";
import { insetRect, rectsMeet, type Rect } from "./types";

export const MAX_TILES = 144;
const EPS = 1e-9;

export interface PlanOptions {
  paper: Paper;
  orientation: "auto" | Orientation;
  /** A `TitleBlockVariant`; anything else is read as the default. */
  cartiglioVariant: string;
  fit: "readable" | "one-page";
  /** Millimetres on paper per content unit; 0 means none. */
  minScale: number;
  /** Content units each tile shows beyond its own cell. */
  overlap: number;
  /** "auto", "always" or "never"; anything else reads as "auto". */
  overview: string;
  scaleModel: ScaleModel;
  /** Colour and label of a signal type, for the legend strip. */
  portTypes: { get(id: string): { color: string; label: string } };
  idPrefix: string;
}

export interface Region {
  key: string;
  title: string;
  kind: string;
  bounds: Rect | null;
  prefs?: { paper?: Paper; orientation?: Orientation };
  scaling?: Partial<Omit<PlanOptions, "portTypes" | "idPrefix">>;
  /** Where there is content; tiles meeting none of these are dropped. */
  occupancy?: readonly Rect[];
  /** What the cuts should not cross. */
  avoid?: readonly Rect[];
  /** Millimetres kept free along cut edges. */
  tagGutterMm?: number;
  legendTypes?: readonly string[];
}

export interface TileInfo {
  col: number;
  row: number;
  cols: number;
  rows: number;
  name: string;
  overlap: number;
}

export interface KeyPlan {
  extent: Rect;
  cuts: { xs: number[]; ys: number[] };
  tiles: { rect: Rect; id: string; name: string; col: number; row: number }[];
}

export interface Neighbors {
  left: string | null;
  right: string | null;
  up: string | null;
  down: string | null;
}

export interface Sheet {
  id: string;
  number: number;
  total: number;
  kind: "single" | "overview" | "detail";
  title: string;
  regionKey: string;
  regionTitle: string;
  regionKind: string;
  paper: Paper;
  orientation: Orientation;
  geometry: SheetGeometry;
  viewport: Rect;
  owned: Rect | null;
  drawingRect: Rect;
  scale: number;
  scaleLabel: string;
  denominator: number | null;
  textMm: number | null;
  tile: TileInfo | null;
  keyPlan: KeyPlan | null;
  neighbors: Neighbors | null;
}

export type WarningCode = "empty-region" | "tile-cap" | "device-cut" | "below-readable";

export interface PlanWarning {
  code: WarningCode;
  regionKey: string;
  message: string;
  count?: number;
}

export interface Plan {
  sheets: Sheet[];
  warnings: PlanWarning[];
  /** Per region key: its tile cuts, for locating points and continuation markers. */
  layouts: Map<string, TileLayout>;
}

/** The tiles of one tiled region, dropped ones included (their sheet id is null). */
export interface TileLayout {
  regionKey: string;
  xs: number[];
  ys: number[];
  /** [row][col] → sheet id or null. */
  sheetIds: (string | null)[][];
}

export const DEFAULT_PLAN_OPTIONS: Omit<PlanOptions, "portTypes"> = {
  paper: "A3",
  orientation: "auto",
  cartiglioVariant: "compact",
  fit: "readable",
  minScale: 0,
  overlap: 0,
  overview: "auto",
  scaleModel: { kind: "logical" },
  idPrefix: "S",
};

/** Tile names: A–Z, then two letters (group of 26, position), followed by the 1-based row. */
export function tileColumnName(index: number): string {
  const letter = (i: number) => String.fromCharCode(65 + i);
  return index < 26 ? letter(index) : letter(Math.floor(index / 26) - 1) + letter(index % 26);
}

export function tileName(col: number, row: number): string {
  return tileColumnName(col) + String(row + 1);
}

export function sheetId(prefix: string, number: number): string {
  return `${prefix}-${String(number).padStart(3, "0")}`;
}

interface TileCell {
  col: number;
  row: number;
  owned: Rect;
  viewport: Rect;
}

/** One orientation of one region, before sheets are numbered. */
interface OrientationPlan {
  orientation: Orientation;
  geometry: SheetGeometry;
  area: Rect;
  fit: ScaleChoice;
  /** Single sheet, else tiles. */
  single: boolean;
  tileCount: number;
  choice: ScaleChoice;
  capped: boolean;
  xs: number[];
  ys: number[];
  overlap: number;
  tileArea: Rect;
  cells: TileCell[];
  belowReadable: boolean;
}

function legendEntries(region: Region, options: PlanOptions): LegendEntry[] {
  const seen = new Set<string>();
  const entries: LegendEntry[] = [];
  for (const id of region.legendTypes ?? []) {
    if (seen.has(id)) continue;
    seen.add(id);
    const type = options.portTypes.get(id);
    entries.push({ id, color: type.color, label: type.label });
  }
  return entries;
}

function centred(area: Rect, content: Rect, scale: number): Rect {
  const w = content.w * scale;
  const h = content.h * scale;
  return { x: area.x + (area.w - w) / 2, y: area.y + (area.h - h) / 2, w, h };
}

function planOrientation(region: Region, bounds: Rect, options: PlanOptions, paper: Paper, orientation: Orientation): OrientationPlan {
  const model = options.scaleModel;
  const geometry = sheetGeometry({ paper, orientation, variant: options.cartiglioVariant, legend: legendEntries(region, options) });
  const area = insetRect(geometry.drawingArea, 3);
  const fit = modelFitScale(model, fitScale(area, bounds));
  const min = options.minScale > 0 ? modelMinScale(model, options.minScale) : null;
  const base = {
    orientation,
    geometry,
    area,
    fit,
    capped: false,
    xs: [bounds.x, bounds.x + bounds.w],
    ys: [bounds.y, bounds.y + bounds.h],
    overlap: 0,
    tileArea: area,
    cells: [],
  };
  if (options.fit === "one-page" || !min || fit.scale >= min.scale - 1e-12) {
    return { ...base, single: true, tileCount: 1, choice: fit, belowReadable: !!min && fit.scale < min.scale - 1e-12 };
  }

  const gutter = region.tagGutterMm ?? 0;
  const avoid = region.avoid ?? [];
  let choice = min;
  let capped = false;
  const measure = (scale: number, gutterX: number, gutterY: number) => {
    const tileArea: Rect = { x: area.x + gutterX, y: area.y + gutterY, w: area.w - 2 * gutterX, h: area.h - 2 * gutterY };
    const maxW = tileArea.w / scale;
    const maxH = tileArea.h / scale;
    const overlap = Math.max(0, Math.min(options.overlap, maxW / 4, maxH / 4));
    const share = avoid.length > 0 ? 0.9 : 1;
    const contentW = (maxW - 2 * overlap) * share;
    const contentH = (maxH - 2 * overlap) * share;
    const cols = Math.max(1, Math.ceil(bounds.w / contentW - EPS));
    const rows = Math.max(1, Math.ceil(bounds.h / contentH - EPS));
    return { tileArea, overlap, cols, rows, maxCellW: maxW - 2 * overlap, maxCellH: maxH - 2 * overlap };
  };
  const measureWithGutter = (scale: number) => {
    const all = measure(scale, gutter, gutter);
    // A single column or row: the gutter only where the region is cut.
    if (all.cols === 1 || all.rows === 1) return measure(scale, all.cols > 1 ? gutter : 0, all.rows > 1 ? gutter : 0);
    return all;
  };
  let m = measureWithGutter(choice.scale);
  while (m.cols * m.rows > MAX_TILES) {
    choice = reduceScale(model, choice);
    capped = true;
    m = measureWithGutter(choice.scale);
  }
  const xs = chooseCuts(bounds.x, bounds.w, m.cols, m.maxCellW, avoid.map((r) => [r.x, r.x + r.w] as const));
  const ys = chooseCuts(bounds.y, bounds.h, m.rows, m.maxCellH, avoid.map((r) => [r.y, r.y + r.h] as const));
  const cells: TileCell[] = [];
  for (let row = 0; row < m.rows; row += 1) {
    for (let col = 0; col < m.cols; col += 1) {
      const owned = { x: xs[col]!, y: ys[row]!, w: xs[col + 1]! - xs[col]!, h: ys[row + 1]! - ys[row]! };
      const viewport = { x: owned.x - m.overlap, y: owned.y - m.overlap, w: owned.w + 2 * m.overlap, h: owned.h + 2 * m.overlap };
      cells.push({ col, row, owned, viewport });
    }
  }
  return {
    ...base,
    single: false,
    tileCount: m.cols * m.rows,
    choice,
    capped,
    xs,
    ys,
    overlap: m.overlap,
    tileArea: m.tileArea,
    cells,
    belowReadable: false,
  };
}

function chooseOrientation(landscape: OrientationPlan, portrait: OrientationPlan): OrientationPlan {
  if (portrait.tileCount < landscape.tileCount) return portrait;
  if (landscape.tileCount < portrait.tileCount) return landscape;
  if (landscape.single && portrait.single && portrait.fit.scale > landscape.fit.scale * 1.03) return portrait;
  return landscape;
}

function isEmpty(region: Region): boolean {
  const b = region.bounds;
  if (!b || !(b.w > 0) || !(b.h > 0) || ![b.x, b.y, b.w, b.h].every(Number.isFinite)) return true;
  return region.occupancy !== undefined && region.occupancy.length === 0;
}

function countCutDevices(avoid: readonly Rect[], xs: number[], ys: number[]): number {
  const innerX = xs.slice(1, -1);
  const innerY = ys.slice(1, -1);
  let count = 0;
  for (const r of avoid) {
    const x = innerX.some((cut) => crossings(cut, [[r.x, r.x + r.w]]) > 0);
    const y = innerY.some((cut) => crossings(cut, [[r.y, r.y + r.h]]) > 0);
    if (x || y) count += 1;
  }
  return count;
}

type Draft = Omit<Sheet, "id" | "number" | "total" | "keyPlan" | "neighbors"> & { cell?: TileCell };

/** Plans the sheets of all regions, numbered in one sequence. */
export function planSheets(regions: readonly Region[], given: Partial<PlanOptions> = {}): Plan {
  const base: PlanOptions = { ...DEFAULT_PLAN_OPTIONS, portTypes: given.portTypes ?? getPortTypes(), ...given };
  const warnings: PlanWarning[] = [];
  const groups: { region: Region; plan: OrientationPlan; drafts: Draft[]; kept: TileCell[]; options: PlanOptions }[] = [];

  for (const region of regions) {
    if (isEmpty(region)) {
      warnings.push({ code: "empty-region", regionKey: region.key, message: translate("\"{0}\" non contiene nulla da stampare.", [region.title]) });
      continue;
    }
    const options: PlanOptions = { ...base, ...region.scaling };
    const bounds = region.bounds!;
    const paper = normalizePaper(region.prefs?.paper ?? options.paper);
    const orientation = region.prefs?.orientation ?? options.orientation;
    const plan =
      orientation === "auto"
        ? chooseOrientation(planOrientation(region, bounds, options, paper, "landscape"), planOrientation(region, bounds, options, paper, "portrait"))
        : planOrientation(region, bounds, options, paper, orientation === "portrait" ? "portrait" : "landscape");
    const model = options.scaleModel;

    const common = {
      regionKey: region.key,
      regionTitle: region.title,
      regionKind: region.kind,
      paper,
      orientation: plan.orientation,
      geometry: plan.geometry,
    };
    const sheetScale = (choice: ScaleChoice) => ({
      scale: choice.scale,
      scaleLabel: scaleLabel(model, choice),
      denominator: choice.denominator,
      textMm: referenceTextMm(model, choice.scale),
    });

    if (plan.single) {
      if (plan.belowReadable) {
        const textMm = referenceTextMm(model, plan.fit.scale);
        warnings.push({
          code: "below-readable",
          regionKey: region.key,
          message:
            textMm !== null
              ? translate("\"{0}\" su un solo foglio: testo di riferimento alto circa {1} mm, sotto il minimo leggibile.", [region.title, oneDecimal(textMm)])
              : translate("\"{0}\" su un solo foglio: scala inferiore al minimo leggibile.", [region.title]),
        });
      }
      groups.push({
        region,
        plan,
        options,
        kept: [],
        drafts: [
          {
            ...common,
            kind: "single",
            title: region.title,
            viewport: bounds,
            owned: bounds,
            drawingRect: centred(plan.area, bounds, plan.fit.scale),
            ...sheetScale(plan.fit),
            tile: null,
          },
        ],
      });
      continue;
    }

    if (plan.capped) {
      warnings.push({
        code: "tile-cap",
        regionKey: region.key,
        message: translate("\"{0}\": limitato a {1} fogli — la scala è inferiore al minimo di leggibilità.", [region.title, MAX_TILES]),
        count: MAX_TILES,
      });
    }
    const cut = countCutDevices(region.avoid ?? [], plan.xs, plan.ys);
    if (cut > 0) {
      warnings.push({
        code: "device-cut",
        regionKey: region.key,
        message: translatePlural(
          cut,
          "\"{0}\": {n} dispositivo attraversato da un taglio tra riquadri (nessuno spazio libero per evitarlo).",
          "\"{0}\": {n} dispositivi attraversati da un taglio tra riquadri (nessuno spazio libero per evitarlo).",
          [region.title],
        ),
        count: cut,
      });
    }

    const occupancy = region.occupancy;
    const kept = occupancy ? plan.cells.filter((cell) => occupancy.some((o) => rectsMeet(o, cell.owned))) : plan.cells;
    const drafts: Draft[] = [];
    const cols = plan.xs.length - 1;
    const rows = plan.ys.length - 1;
    if (options.overview === "always" || (options.overview === "auto" && kept.length >= 3)) {
      drafts.push({
        ...common,
        kind: "overview",
        title: translate("{0} — Vista d'insieme", [region.title]),
        viewport: bounds,
        owned: null,
        drawingRect: centred(plan.area, bounds, plan.fit.scale),
        ...sheetScale(plan.fit),
        tile: null,
      });
    }
    for (const cell of kept) {
      const name = tileName(cell.col, cell.row);
      drafts.push({
        ...common,
        kind: "detail",
        title: translate("{0} — Riquadro {1}", [region.title, name]),
        viewport: cell.viewport,
        owned: cell.owned,
        drawingRect: centred(plan.tileArea, cell.viewport, plan.choice.scale),
        ...sheetScale(plan.choice),
        tile: { col: cell.col, row: cell.row, cols, rows, name, overlap: plan.overlap },
        cell,
      });
    }
    groups.push({ region, plan, drafts, kept, options });
  }

  // One numbering over every region.
  const total = groups.reduce((sum, group) => sum + group.drafts.length, 0);
  const sheets: Sheet[] = [];
  const layouts = new Map<string, TileLayout>();
  let number = 0;
  for (const group of groups) {
    const numbered = group.drafts.map((draft) => {
      number += 1;
      return { draft, id: sheetId(group.options.idPrefix, number), number };
    });
    let keyPlan: KeyPlan | null = null;
    const byCell = new Map<string, string>();
    if (!group.plan.single) {
      const details = numbered.filter((entry) => entry.draft.kind === "detail");
      for (const { draft, id } of details) byCell.set(`${draft.cell!.col},${draft.cell!.row}`, id);
      keyPlan = {
        extent: group.region.bounds!,
        cuts: { xs: group.plan.xs, ys: group.plan.ys },
        tiles: details.map(({ draft, id }) => ({ rect: draft.cell!.owned, id, name: draft.tile!.name, col: draft.cell!.col, row: draft.cell!.row })),
      };
      const cols = group.plan.xs.length - 1;
      const rows = group.plan.ys.length - 1;
      layouts.set(group.region.key, {
        regionKey: group.region.key,
        xs: group.plan.xs,
        ys: group.plan.ys,
        sheetIds: Array.from({ length: rows }, (_, row) => Array.from({ length: cols }, (_, col) => byCell.get(`${col},${row}`) ?? null)),
      });
    }
    const along = (col: number, row: number, dc: number, dr: number): string | null => {
      for (let c = col + dc, r = row + dr; ; c += dc, r += dr) {
        const layout = layouts.get(group.region.key);
        if (!layout || r < 0 || c < 0 || r >= layout.sheetIds.length || c >= layout.sheetIds[0]!.length) return null;
        const found = layout.sheetIds[r]![c];
        if (found) return found;
      }
    };
    for (const { draft, id, number: n } of numbered) {
      const { cell, ...rest } = draft;
      sheets.push({
        ...rest,
        id,
        number: n,
        total,
        keyPlan,
        neighbors:
          draft.kind === "detail" && cell
            ? { left: along(cell.col, cell.row, -1, 0), right: along(cell.col, cell.row, 1, 0), up: along(cell.col, cell.row, 0, -1), down: along(cell.col, cell.row, 0, 1) }
            : null,
      });
    }
  }
  return { sheets, warnings, layouts };
}
