// The floor-plan canvas's view maths: the zoom text, the coordinate readout, the tool hints, the
// pointer in drawing coordinates, and the fits with their limits. The view lives in the turned
// space (the drawing's rotation is applied inside the content group), so fits turn the rectangle
// they frame and the visible rectangle is turned back. Plain functions, no React.
import type { ContentRect, ScreenPoint, View } from "../CanvasKit/navigation";
import { currentLocale, translate } from "../../i18n";
import type { Drawing, VectorEntity } from "../../drawing/types";
import { entityBounds } from "../../drawing/entityGeometry";
import { entityLayerName } from "../../drawing/drawingRecord";
import { primaryCluster } from "../../drawing/entityGrid";
import { turnPoint } from "../../utils/deviceLayoutCable";

export type PlanTool =
  | "pan"
  | "select"
  | "crop"
  | "calibrate"
  | "measure"
  | "dimension"
  | "route"
  | "shared-route"
  | "zone-trace"
  | "floor-trace"
  | "junction"
  | "rack"
  | "align-pick";

export const PLAN_MAX_ZOOM = 128;
/** The fits' margin in screen pixels (each side 32). */
const FIT_MARGIN = 64;

type DrawingFrame = Pick<Drawing, "width" | "height" | "rotation">;

const centreOf = (drawing: Pick<Drawing, "width" | "height">) => ({ x: (drawing.width || 0) / 2, y: (drawing.height || 0) / 2 });

/** "50%", "0.4%", "0.04%"; "0%" for nothing sensible. */
export function zoomText(scale: number): string {
  const p = scale * 100;
  if (!(p > 0) || !Number.isFinite(p)) return "0%";
  if (p >= 1) return `${Math.round(p)}%`;
  const decimals = Math.max(0, 1 - Math.floor(Math.log10(p)));
  return `${p.toFixed(decimals).replace(/0+$/, "").replace(/\.$/, "")}%`;
}

/** Under a metre in whole millimetres, else metres with up to three decimals. */
export function formatPlanLength(mm: number, locale: string = currentLocale): string {
  if (Math.abs(mm) < 1000) return `${new Intl.NumberFormat(locale, { maximumFractionDigits: 0 }).format(Math.round(mm))} mm`;
  return `${new Intl.NumberFormat(locale, { maximumFractionDigits: 3 }).format(mm / 1000)} m`;
}

/** The readout's second line; `mmPerUnit` null on an uncalibrated drawing. */
export function readoutText(point: ScreenPoint, mmPerUnit: number | null, locale: string = currentLocale): string {
  if (mmPerUnit !== null) return `X ${formatPlanLength(point.x * mmPerUnit, locale)} · Y ${formatPlanLength(point.y * mmPerUnit, locale)}`;
  const units = new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1 });
  return translate("X {0} · Y {1} (non calibrato)", [`${units.format(point.x)} u`, `${units.format(point.y)} u`]);
}

export interface HintState {
  sharedRouteDraft: { auto: boolean; points: number } | null;
  traceDraft: boolean;
  dimensionPoints: number;
}

/** The status line's hint for the tool, with its leading space; "" for none. */
export function toolHint(tool: PlanTool, state: HintState): string {
  const hint = (() => {
    switch (tool) {
      case "pan":
        return translate("· Trascina per muovere, rotellina per zoomare");
      case "select":
        return translate("· Clicca una linea o polilinea CAD per evidenziarne il layer");
      case "crop":
        return translate("· Trascina per selezionare l’area");
      case "calibrate":
        return translate("· Clicca due punti a distanza nota");
      case "measure":
        return translate("· Clicca due punti da misurare");
      case "route":
        return translate("· Seleziona un cavo, doppio click per aggiungere/rimuovere un vertice");
      case "shared-route": {
        const draft = state.sharedRouteDraft;
        if (!draft) return translate("· Seleziona un percorso condiviso, doppio click per aggiungere/rimuovere un vertice");
        if (!draft.auto) return translate("· Clicca per aggiungere punti al percorso");
        return draft.points === 0 ? translate("· Clicca il punto di partenza") : translate("· Clicca il punto di arrivo");
      }
      case "zone-trace":
        return state.traceDraft
          ? translate("· Clicca per aggiungere punti al contorno della zona")
          : translate("· Seleziona una zona tracciata per rinominarla, oppure traccia una nuova zona");
      case "floor-trace":
        return state.traceDraft
          ? translate("· Clicca per aggiungere punti al contorno del piano")
          : translate("· Seleziona un piano tracciato per rinominarlo, oppure traccia un nuovo piano");
      case "align-pick":
        return translate("· Clicca il punto di riferimento richiesto");
      case "dimension":
        if (state.dimensionPoints === 0) return translate("· Quota: clicca il primo punto");
        if (state.dimensionPoints === 1) return translate("· Quota: clicca il secondo punto");
        return translate("· Quota: clicca dove posizionare la linea di quota (Esc per annullare)");
      default:
        return "";
    }
  })();
  return hint === "" ? "" : ` ${hint}`;
}

export function planCursor(tool: PlanTool, panning: boolean, altHeld: boolean): string {
  if (panning) return "grabbing";
  if (altHeld || tool === "pan") return "grab";
  if (tool === "select") return "default";
  return "crosshair";
}

/** A point relative to the element → drawing coordinates (turned back by the drawing's rotation). */
export function pointerToDrawing(local: ScreenPoint, view: View, drawing: DrawingFrame): ScreenPoint {
  const turned = { x: (local.x - view.x) / view.scale, y: (local.y - view.y) / view.scale };
  return drawing.rotation ? turnPoint(turned, centreOf(drawing), -drawing.rotation) : turned;
}

/** The bounds of a rectangle's four corners turned about a centre. Identical at 0°. */
export function turnedRect(rect: ContentRect, centre: ScreenPoint, degrees: number): ContentRect {
  if (!degrees) return rect;
  const corners = [
    { x: rect.x1, y: rect.y1 },
    { x: rect.x2, y: rect.y1 },
    { x: rect.x2, y: rect.y2 },
    { x: rect.x1, y: rect.y2 },
  ].map((corner) => turnPoint(corner, centre, degrees));
  const xs = corners.map((c) => c.x);
  const ys = corners.map((c) => c.y);
  return { x1: Math.min(...xs), y1: Math.min(...ys), x2: Math.max(...xs), y2: Math.max(...ys) };
}

/** What the element shows, in drawing coordinates (for the minimap, culling and the render region). */
export function visibleDrawingRect(view: View, width: number, height: number, drawing: DrawingFrame): ContentRect {
  const turned = { x1: -view.x / view.scale, y1: -view.y / view.scale, x2: (width - view.x) / view.scale, y2: (height - view.y) / view.scale };
  return turnedRect(turned, centreOf(drawing), -(drawing.rotation || 0));
}

/** A drawing point to the view's turned space (the minimap navigates there). */
export function drawingToTurned(point: ScreenPoint, drawing: DrawingFrame): ScreenPoint {
  return drawing.rotation ? turnPoint(point, centreOf(drawing), drawing.rotation) : point;
}

/**
 * The rectangle "Tutto" frames: after deletions the remaining entities' bounds with a 2 % margin
 * (at least 1) — centred where they are, so a deleted outlier at the left or top leaves no empty
 * space — otherwise the whole drawing.
 */
export function fitAllRect(drawing: Pick<Drawing, "width" | "height">, entities: readonly VectorEntity[], deleted: ReadonlySet<number>): ContentRect {
  if (deleted.size > 0) {
    let minX = Infinity;
    let minY = Infinity;
    let maxX = -Infinity;
    let maxY = -Infinity;
    entities.forEach((entity, index) => {
      if (deleted.has(index)) return;
      const b = entityBounds(entity);
      if (!b) return;
      minX = Math.min(minX, b.minX);
      minY = Math.min(minY, b.minY);
      maxX = Math.max(maxX, b.maxX);
      maxY = Math.max(maxY, b.maxY);
    });
    if (minX <= maxX && minY <= maxY) {
      const margin = Math.max(1, (maxX - minX) * 0.02);
      return { x1: minX - margin, y1: minY - margin, x2: maxX + margin, y2: maxY + margin };
    }
  }
  return { x1: 0, y1: 0, x2: drawing.width || 100, y2: drawing.height || 100 };
}

/**
 * What "⛶" frames: the main cluster of the entities on visible layers and not deleted; null when
 * there is none or the drawing has no size.
 */
export function primaryContentRect(drawing: Pick<Drawing, "width" | "height" | "layers">, entities: readonly VectorEntity[], deleted: ReadonlySet<number>): ContentRect | null {
  if (!(drawing.width > 0 && drawing.height > 0) || entities.length === 0) return null;
  const hidden = new Set(drawing.layers.filter((layer) => layer.visible === false).map((layer) => layer.name));
  const kept = hidden.size === 0 && deleted.size === 0 ? entities : entities.filter((entity, index) => !deleted.has(index) && !hidden.has(entityLayerName(entity.layer)));
  const primary = primaryCluster(kept, drawing.width, drawing.height);
  return primary ? { x1: primary.bounds.minX, y1: primary.bounds.minY, x2: primary.bounds.maxX, y2: primary.bounds.maxY } : null;
}

/**
 * The part of the drawing whose texts and overlays are mounted: the visible rectangle grown by a
 * quarter on each side, kept while the view stays inside it and is not zoomed in more than twice
 * (a short pan does not remount them).
 */
export function cullRect(current: ContentRect | null, visible: ContentRect): ContentRect {
  const inside = current && visible.x1 >= current.x1 && visible.y1 >= current.y1 && visible.x2 <= current.x2 && visible.y2 <= current.y2;
  if (inside && current.x2 - current.x1 <= 3 * (visible.x2 - visible.x1)) return current;
  const padX = (visible.x2 - visible.x1) * 0.25;
  const padY = (visible.y2 - visible.y1) * 0.25;
  return { x1: visible.x1 - padX, y1: visible.y1 - padY, x2: visible.x2 + padX, y2: visible.y2 + padY };
}

export const meets = (a: ContentRect, b: ContentRect) => a.x1 <= b.x2 && a.x2 >= b.x1 && a.y1 <= b.y2 && a.y2 >= b.y1;

export const tooSmall = (width: number, height: number) => !(width >= 2 && height >= 2);

interface FitLimits {
  margin: number;
  min: number;
  max: number;
}

/** The view framing a drawing rectangle in an element of width × height pixels; null below 2 × 2. */
function frame(rect: ContentRect, width: number, height: number, drawing: DrawingFrame, limits: FitLimits): View | null {
  if (tooSmall(width, height)) return null;
  const r = turnedRect(rect, centreOf(drawing), drawing.rotation || 0);
  const w = Math.max(1, r.x2 - r.x1);
  const h = Math.max(1, r.y2 - r.y1);
  const scale = Math.min(limits.max, Math.max(limits.min, Math.min((width - limits.margin) / w, (height - limits.margin) / h)));
  return { scale, x: width / 2 - ((r.x1 + r.x2) / 2) * scale, y: height / 2 - ((r.y1 + r.y2) / 2) * scale };
}

/** "Tutto", and "⛶" without primary content. */
export function fitAllView(rect: ContentRect, width: number, height: number, drawing: DrawingFrame): View | null {
  return frame(rect, width, height, drawing, { margin: FIT_MARGIN, min: 0, max: PLAN_MAX_ZOOM });
}

/** "⛶": the primary content when known, else everything. */
export function fitContentView(primary: ContentRect | null, all: ContentRect, width: number, height: number, drawing: DrawingFrame): View | null {
  return fitAllView(primary ?? all, width, height, drawing);
}

/** Fixed framing (the wizard, the print pages). */
export function fitBoundsView(bounds: ContentRect, padding: number, width: number, height: number, drawing: DrawingFrame): View | null {
  return frame(bounds, width, height, drawing, { margin: 2 * padding, min: 0.02, max: PLAN_MAX_ZOOM });
}

/** A jump to a record: never closer than 4. */
export function jumpView(bounds: ContentRect, width: number, height: number, drawing: DrawingFrame): View | null {
  return frame(bounds, width, height, drawing, { margin: FIT_MARGIN, min: 0.02, max: 4 });
}

/** The least zoom: 0.9 × the fit-all scale, at most 0.1, at least 0.000001. */
export function minimumZoom(all: ContentRect, width: number, height: number, drawing: DrawingFrame): number {
  const fit = fitAllView(all, width, height, drawing);
  return Math.max(0.000001, Math.min(0.1, 0.9 * (fit ? fit.scale : 0.1)));
}

/** Alt + wheel pans: lines are 16 px, pages 800 px. */
export function wheelPan(view: View, deltaX: number, deltaY: number, deltaMode: number): View {
  const k = deltaMode === 1 ? 16 : deltaMode === 2 ? 800 : 1;
  return { scale: view.scale, x: view.x - deltaX * k, y: view.y - deltaY * k };
}
