// Furniture of tiled sheets: key plans, the information strip and band, continuation lines along
// the cuts and continuation markers where cables cross them.
import { translate } from "../../i18n";
import type { ContinuationMarker } from "../../sheets/continuation";
import type { KeyPlan, Sheet } from "../../sheets/planner";
import { oneDecimal } from "../../sheets/scales";
import { growRect, insetRect, overlapArea, type Point, type Rect } from "../../sheets/types";
import type { PageInfo } from "../descriptors";
import { THIN } from "./displayList";
import { BLUE, box, drawColor, drawText, fillColor, fitText, INK, line, MUTED, applyFont, WHITE, type Doc } from "./draw";
import { projectNameText, revisionText, type TitleBlockData } from "./titleBlock";

/** Content coordinates of a sheet → millimetres on its paper. */
export function toPaper(sheet: Pick<Sheet, "drawingRect" | "viewport" | "scale">, point: Point): Point {
  return { x: sheet.drawingRect.x + (point.x - sheet.viewport.x) * sheet.scale, y: sheet.drawingRect.y + (point.y - sheet.viewport.y) * sheet.scale };
}

export function rectToPaper(sheet: Pick<Sheet, "drawingRect" | "viewport" | "scale">, rect: Rect): Rect {
  const { x, y } = toPaper(sheet, rect);
  return { x, y, w: rect.w * sheet.scale, h: rect.h * sheet.scale };
}

/** S-007 → S7: the id without "S-" and leading zeros. */
export function shortSheetId(id: string): string {
  const match = /^([A-Za-z]+)-0*(\d+)$/.exec(id);
  return match ? `${match[1]}${match[2]}` : id;
}

/** The scale text of the information strip and footers. */
export function scaleText(sheet: Pick<Sheet, "denominator" | "textMm">): string {
  if (sheet.denominator !== null) return translate("Scala {0}", [`1:${sheet.denominator}`]);
  if (sheet.textMm !== null) return translate("Non in scala — testo di riferimento {0} mm", [oneDecimal(sheet.textMm)]);
  return translate("Non in scala");
}

export function planFooterText(sheet: Sheet): string {
  return translate("{0} · Foglio {1} di {2} · {3} · {4}", [sheet.id, sheet.number, sheet.total, scaleText(sheet), sheet.paper]);
}

const orientationWord = (sheet: Sheet) => (sheet.orientation === "portrait" ? translate("verticale") : translate("orizzontale"));

// --- Key plans -------------------------------------------------------------------------------------

/** Each detail tile drawn on the overview at its place, dashed, with its id and name. */
export function drawKeyPlanTiles(doc: Doc, sheet: Sheet): Rect[] {
  const boxes: Rect[] = [];
  if (!sheet.keyPlan) return boxes;
  for (const tile of sheet.keyPlan.tiles) {
    const r = rectToPaper(sheet, tile.rect);
    doc.setLineDashPattern([2, 1.2], 0);
    box(doc, r.x, r.y, r.w, r.h, { stroke: BLUE, width: 0.35 });
    doc.setLineDashPattern([], 0);
    const text = `${tile.id} · ${tile.name}`;
    applyFont(doc, { size: 3, bold: true, color: BLUE });
    const label = { x: r.x + 0.8, y: r.y + 0.8, w: doc.getTextWidth(text) + 2, h: 4.2 };
    box(doc, label.x, label.y, label.w, label.h, { fill: WHITE, stroke: null });
    drawText(doc, text, label.x + 1, label.y + label.h / 2, { size: 3, bold: true, color: BLUE });
    boxes.push(label);
  }
  return boxes;
}

/** The small key plan inside a box: the region's tiles, the current one filled. */
export function drawSmallKeyPlan(doc: Doc, rect: Rect, keyPlan: KeyPlan, currentId: string): void {
  drawText(doc, translate("PIANTA CHIAVE"), rect.x + rect.w / 2, rect.y + 1.5, { size: 1.9, bold: true, color: MUTED, align: "center", maxWidth: rect.w });
  const area = { x: rect.x + 1, y: rect.y + 3, w: rect.w - 2, h: rect.h - 4 };
  const { extent } = keyPlan;
  const scale = Math.min(area.w / extent.w, area.h / extent.h);
  const ox = area.x + (area.w - extent.w * scale) / 2;
  const oy = area.y;
  const place = (r: Rect): Rect => ({ x: ox + (r.x - extent.x) * scale, y: oy + (r.y - extent.y) * scale, w: r.w * scale, h: r.h * scale });
  for (const tile of keyPlan.tiles) {
    const r = place(tile.rect);
    const current = tile.id === currentId;
    box(doc, r.x, r.y, r.w, r.h, { fill: current ? BLUE : null, stroke: MUTED, width: 0.15 });
    const size = Math.min(1.8, 0.45 * r.h, r.w / 4.5);
    if (size >= 0.9) drawText(doc, shortSheetId(tile.id), r.x + r.w / 2, r.y + r.h / 2, { size, bold: true, color: current ? WHITE : MUTED, align: "center" });
  }
  const e = place(extent);
  box(doc, e.x, e.y, e.w, e.h, { stroke: INK, width: 0.3 });
}

// --- Information strip and band -----------------------------------------------------------------------

function drawSheetInfo(doc: Doc, sheet: Sheet, x: number, top: number, width: number, page?: PageInfo): void {
  const lines: [string, { size: number; bold?: boolean; color?: typeof MUTED }][] = [
    [sheet.id, { size: 3.2, bold: true }],
    [sheet.title, { size: 2.3 }],
    [scaleText(sheet), { size: 2.1, color: MUTED }],
    [translate("{0} {1} · Foglio {2} di {3}", [sheet.paper, orientationWord(sheet), page?.current ?? sheet.number, page?.total ?? sheet.total]), { size: 2.1 }],
  ];
  let y = top;
  for (const [text, font] of lines) {
    applyFont(doc, font);
    const first = (doc.splitTextToSize(text, Math.max(1, width)) as string[])[0] ?? "";
    drawText(doc, first, x, y + font.size / 2, { ...font, maxWidth: width });
    y += font.size + 1.1;
  }
}

/**
 * The information strip of a compact sheet: the small key plan (tiled regions), then the sheet's
 * data; its sheet number is the page's place in the document when given, as in the footer.
 */
export function drawInformationStrip(doc: Doc, strip: Rect, sheet: Sheet, page?: PageInfo): void {
  let x = strip.x;
  if (sheet.keyPlan) {
    const w = Math.min(48, strip.w * 0.4);
    drawSmallKeyPlan(doc, { x: strip.x, y: strip.y + 0.5, w, h: strip.h - 1 }, sheet.keyPlan, sheet.id);
    x += w + 3;
  }
  drawSheetInfo(doc, sheet, x, strip.y + 1.5, strip.x + strip.w - x, page);
}

/** For sheets without an information strip: the small key plan in a box at the drawing area's bottom left. */
export function keyPlanBoxRect(sheet: Sheet): Rect {
  const area = sheet.geometry.drawingArea;
  return { x: area.x, y: area.y + area.h - 25, w: 44, h: 25 };
}

export function drawKeyPlanBox(doc: Doc, sheet: Sheet): Rect | null {
  if (!sheet.keyPlan) return null;
  const r = keyPlanBoxRect(sheet);
  box(doc, r.x, r.y, r.w, r.h, { fill: WHITE, stroke: MUTED, width: 0.2 });
  drawSmallKeyPlan(doc, insetRect(r, 0.5), sheet.keyPlan, sheet.id);
  return r;
}

/** The band floor-plan sheets carry in place of a title block. */
export function drawInformationBand(doc: Doc, sheet: Sheet, data: TitleBlockData): void {
  const g = sheet.geometry;
  const top = g.titleBlock.y;
  const height = g.inner.y + g.inner.h - top;
  line(doc, g.inner.x, top, g.inner.x + g.inner.w, top, 0.35, INK);
  let x = g.inner.x;
  if (sheet.keyPlan) {
    drawSmallKeyPlan(doc, { x, y: top + 0.5, w: 44, h: height - 1 }, sheet.keyPlan, sheet.id);
    x += 47;
  }
  const right = g.inner.x + g.inner.w;
  drawSheetInfo(doc, sheet, x, top + 1.5, right - 95 - x);
  const lines: [string, { size: number; bold?: boolean; color?: typeof MUTED }][] = [[projectNameText(data), { size: 3.2, bold: true }]];
  if (data.client.trim()) lines.push([translate("Cliente: {0}", [data.client]), { size: 2.2, color: MUTED }]);
  lines.push([[revisionText(data), data.date].filter(Boolean).join(" · "), { size: 2.2, color: MUTED }]);
  let y = top + 2.8;
  for (const [text, font] of lines) {
    drawText(doc, text, right - 1, y, { ...font, align: "right", maxWidth: 90 });
    y += font.size + 1.6;
  }
}

// --- Continuation lines --------------------------------------------------------------------------------

type Side = "left" | "right" | "up" | "down";
const SIDES: readonly Side[] = ["left", "right", "up", "down"];

/** The owned cell of a detail sheet on paper. */
function ownedOnPaper(sheet: Sheet): Rect {
  return rectToPaper(sheet, sheet.owned ?? sheet.viewport);
}

/** Dash-dot lines along the cut edges that have a neighbour, with "LINEA DI CONTINUAZIONE — VEDI …". Answers the text boxes. */
export function drawContinuationLines(doc: Doc, sheet: Sheet, keepOut: readonly Rect[] = []): Rect[] {
  const boxes: Rect[] = [];
  if (sheet.kind !== "detail" || !sheet.neighbors) return boxes;
  const owned = ownedOnPaper(sheet);
  const dr = sheet.drawingRect;
  const area = sheet.geometry.drawingArea;
  const size = 2.2;
  for (const side of SIDES) {
    const neighbour = sheet.neighbors[side];
    if (!neighbour) continue;
    const vertical = side === "left" || side === "right";
    const at = side === "left" ? owned.x : side === "right" ? owned.x + owned.w : side === "up" ? owned.y : owned.y + owned.h;
    const from = vertical ? dr.y : dr.x;
    const to = vertical ? dr.y + dr.h : dr.x + dr.w;
    doc.setLineDashPattern([4, 1, 0.6, 1], 0);
    if (vertical) line(doc, at, from, at, to, 0.3, BLUE);
    else line(doc, from, at, to, at, 0.3, BLUE);
    doc.setLineDashPattern([], 0);

    const text = translate("LINEA DI CONTINUAZIONE — VEDI {0}", [neighbour]);
    const length = to - from;
    let fontSize = size;
    applyFont(doc, { size: fontSize, bold: true });
    const width = doc.getTextWidth(text);
    if (width > length) fontSize = (size * length) / width;
    applyFont(doc, { size: fontSize, bold: true });
    const textW = Math.min(doc.getTextWidth(text), length);
    // 1.6 outside the line on the neighbour's side, kept inside the drawing area.
    const outward = side === "left" || side === "up" ? -1 : 1;
    let offset = at + outward * (1.6 + fontSize / 2);
    if (vertical) offset = Math.min(Math.max(offset, area.x + fontSize / 2), area.x + area.w - fontSize / 2);
    else offset = Math.min(Math.max(offset, area.y + fontSize / 2), area.y + area.h - fontSize / 2);
    const places = [from, to - textW].map((start) =>
      vertical ? { x: offset - fontSize / 2, y: start, w: fontSize, h: textW } : { x: start, y: offset - fontSize / 2, w: textW, h: fontSize },
    );
    const score = (r: Rect) => keepOut.reduce((sum, k) => sum + overlapArea(r, k), 0) + boxes.reduce((sum, k) => sum + overlapArea(r, k), 0);
    const chosen = score(places[1]!) < score(places[0]!) ? places[1]! : places[0]!;
    if (vertical) drawText(doc, text, chosen.x + fontSize / 2, chosen.y + chosen.h, { size: fontSize, bold: true, color: BLUE, angle: 90 });
    else drawText(doc, text, chosen.x, chosen.y + fontSize / 2, { size: fontSize, bold: true, color: BLUE });
    boxes.push(chosen);
  }
  return boxes;
}

// --- Continuation markers ------------------------------------------------------------------------------

export interface MarkerObstacles {
  /** Device boxes on paper (grown by 2 here). */
  devices?: readonly Rect[];
  /** Cable and label boxes of the sheet. */
  keepClear?: readonly Rect[];
  /** Continuation texts and the key plan box. */
  others?: readonly Rect[];
}

const MARKER_TEXT = 2.1;
const LINE_GAP = 2.5;
const PAD = 0.9;

// "verso {0} · {1}": each piece on its own line, the label wrapped, lone separators dropped.
function markerLines(doc: Doc, marker: ContinuationMarker, width: number): string[] {
  if (!marker.farDevice) return [marker.otherSheetId];
  const template = marker.direction === "out" ? translate("verso {0} · {1}") : translate("da {0} · {1}");
  applyFont(doc, { size: MARKER_TEXT, bold: true });
  const lines: string[] = [];
  for (const piece of template.split(/(\{0\}|\{1\})/)) {
    if (piece === "{0}") {
      const wrapped = doc.splitTextToSize(marker.farDevice.label, width) as string[];
      const kept = wrapped.length > 3 ? [...wrapped.slice(0, 2), wrapped.slice(2).join(" ")] : wrapped;
      for (const text of kept) lines.push(fitText(doc, text, width));
    } else if (piece === "{1}") {
      lines.push(marker.otherSheetId);
    } else {
      const text = piece.trim();
      if (text && /[\p{L}\p{N}]/u.test(text)) lines.push(text);
    }
  }
  return lines;
}

function nearestSide(sheet: Sheet, owned: Rect, point: Point): Side {
  const distances: [Side, number][] = [
    ["left", Math.abs(point.x - owned.x)],
    ["right", Math.abs(point.x - (owned.x + owned.w))],
    ["up", Math.abs(point.y - owned.y)],
    ["down", Math.abs(point.y - (owned.y + owned.h))],
  ];
  const close = distances.filter(([, d]) => d <= 0.05);
  const withNeighbour = close.filter(([side]) => sheet.neighbors?.[side]);
  const pool = withNeighbour.length > 0 ? withNeighbour : close.length > 0 ? close : distances;
  return pool.reduce((best, entry) => (entry[1] < best[1] ? entry : best))[0];
}

function clampInto(r: Rect, bounds: Rect): Rect {
  return {
    ...r,
    x: Math.min(Math.max(r.x, bounds.x), Math.max(bounds.x, bounds.x + bounds.w - r.w)),
    y: Math.min(Math.max(r.y, bounds.y), Math.max(bounds.y, bounds.y + bounds.h - r.h)),
  };
}

// Where the stub meets the box: the box point nearest the marker's point.
function boxEdgePoint(r: Rect, p: Point): Point {
  return { x: Math.min(Math.max(p.x, r.x), r.x + r.w), y: Math.min(Math.max(p.y, r.y), r.y + r.h) };
}

function arrowhead(doc: Doc, tip: Point, from: Point): void {
  const dx = tip.x - from.x;
  const dy = tip.y - from.y;
  const length = Math.hypot(dx, dy);
  if (length < 1e-6) return;
  const ux = dx / length;
  const uy = dy / length;
  const l = 0.9 * MARKER_TEXT;
  const half = 0.35 * MARKER_TEXT;
  const base = { x: tip.x - ux * l, y: tip.y - uy * l };
  fillColor(doc, BLUE);
  doc.triangle(tip.x, tip.y, base.x - uy * half, base.y + ux * half, base.x + uy * half, base.y - ux * half, "F");
}

export interface PlacedMarker {
  marker: ContinuationMarker;
  box: Rect;
  lines: string[];
}

/** Places and draws the markers of a detail sheet; answers where they went. */
export function drawContinuationMarkers(doc: Doc, sheet: Sheet, markers: readonly ContinuationMarker[], obstacles: MarkerObstacles = {}): PlacedMarker[] {
  const placed: PlacedMarker[] = [];
  const area = sheet.geometry.drawingArea;
  const bounds = insetRect(insetRect(area, 0.8), 0.3);
  const hard = [...(obstacles.devices ?? []).map((r) => growRect(r, 2)), ...(obstacles.keepClear ?? []), ...(obstacles.others ?? [])];
  const clear = obstacles.keepClear ?? [];
  const placedObstacles: Rect[] = [];
  const owned = ownedOnPaper(sheet);

  for (const marker of markers) {
    if (marker.sheetId !== sheet.id) continue;
    const point = toPaper(sheet, marker.point);
    const side = nearestSide(sheet, owned, point);
    const horizontal = side === "left" || side === "right";
    const room = side === "left" ? point.x - area.x : side === "right" ? area.x + area.w - point.x : 0;
    const available = horizontal ? Math.min(34, Math.max(12, room - 3 - 1.8)) : 24;
    const lines = markerLines(doc, marker, available - 2 * PAD);
    applyFont(doc, { size: MARKER_TEXT, bold: true });
    const w = Math.max(...lines.map((text) => doc.getTextWidth(text))) + 2 * PAD;
    const h = (lines.length - 1) * LINE_GAP + MARKER_TEXT + 2 * PAD;
    const along = horizontal ? w : h;
    const cross = horizontal ? h : w;

    const candidate = (distance: number, offset: number): Rect => {
      const r =
        side === "right"
          ? { x: point.x + distance, y: point.y - h / 2 + offset, w, h }
          : side === "left"
            ? { x: point.x - distance - w, y: point.y - h / 2 + offset, w, h }
            : side === "up"
              ? { x: point.x - w / 2 + offset, y: point.y - distance - h, w, h }
              : { x: point.x - w / 2 + offset, y: point.y + distance, w, h };
      return clampInto(r, bounds);
    };
    // Every candidate first: only obstacles within reach of one of them (or of the stub) count.
    const candidates: { distance: number; rects: Rect[] }[] = [];
    let reach = { x: point.x, y: point.y, w: 0, h: 0 };
    for (let step = 0, distance = 3; step < 4; step += 1, distance += along + 0.6) {
      const rects: Rect[] = [];
      for (let i = 0; i < 61; i += 1) {
        const offset = i === 0 ? 0 : (i % 2 === 1 ? 1 : -1) * Math.ceil(i / 2) * 1.2;
        if (Math.abs(offset) > cross + 40) break;
        const r = candidate(distance, offset);
        rects.push(r);
        const x = Math.min(reach.x, r.x);
        const y = Math.min(reach.y, r.y);
        reach = { x, y, w: Math.max(reach.x + reach.w, r.x + r.w) - x, h: Math.max(reach.y + reach.h, r.y + r.h) - y };
      }
      candidates.push({ distance, rects });
    }
    const near = (list: readonly Rect[]) => list.filter((o) => o.x < reach.x + reach.w && o.x + o.w > reach.x && o.y < reach.y + reach.h && o.y + o.h > reach.y);
    const blocking = [...near(hard), ...near(placedObstacles)];
    const crossing = [...near(clear), ...near(placedObstacles)];
    const cost = (r: Rect) => {
      let total = 0;
      for (const o of blocking) total += overlapArea(r, o);
      const end = boxEdgePoint(r, point);
      const steps = Math.floor(Math.hypot(end.x - point.x, end.y - point.y) / 0.5);
      for (let i = 1; i <= steps; i += 1) {
        const t = i / (steps + 1);
        const s = { x: point.x + (end.x - point.x) * t, y: point.y + (end.y - point.y) * t };
        if (crossing.some((o) => s.x > o.x && s.x < o.x + o.w && s.y > o.y && s.y < o.y + o.h)) total += 1;
      }
      return total;
    };

    let best: Rect | null = null;
    let bestCost = Infinity;
    search: for (const { rects } of candidates) {
      for (const r of rects) {
        const c = cost(r);
        if (c < bestCost) {
          best = r;
          bestCost = c;
        }
        if (c === 0) break search;
      }
    }
    const r = best!;
    box(doc, r.x, r.y, r.w, r.h, { fill: WHITE, stroke: BLUE, width: 0.2 });
    lines.forEach((text, i) => drawText(doc, text, r.x + PAD, r.y + PAD + MARKER_TEXT / 2 + i * LINE_GAP, { size: MARKER_TEXT, bold: true, color: BLUE }));
    const end = boxEdgePoint(r, point);
    line(doc, point.x, point.y, end.x, end.y, THIN, BLUE);
    drawColor(doc, BLUE);
    if (marker.direction === "out") arrowhead(doc, end, point);
    else arrowhead(doc, point, end);
    placedObstacles.push(growRect(r, 0.6));
    placed.push({ marker, box: r, lines });
  }
  return placed;
}
