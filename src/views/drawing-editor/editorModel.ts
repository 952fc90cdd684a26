// The drawing editor's operations on {elements, bodyStyle}: start contents, tools, the ports panel,
// symmetry, property fields and the texts built from counts. Plain functions; the view keeps state.
import { markForTranslation, translate, translatePlural } from "../../i18n";
import {
  autoPlacePorts,
  createElement,
  effectiveElements,
  newElementId,
  placedPorts,
  readDrawing,
  sidePosition,
  type DeviceDrawing,
  type DrawingBodyStyle,
  type DrawingElement,
  type MirrorAxis,
  type PortElement,
  type PolylineElement,
  type RectElement,
} from "../../library/deviceDrawing";
import { mirrorElement, type CopiedDrawing } from "../../library/drawingGeometry";
import type { Point, Port } from "../../model/records";
import type { Size } from "./viewBox";

export interface Snapshot {
  elements: DrawingElement[];
  bodyStyle: DrawingBodyStyle | null;
}

const isPower = (port: Port) => port.type === "power";

/** The stored drawing; with none at all, the automatic ports (power ports aside) with ordinary ids. */
export function startContents(stored: unknown, ports: readonly Port[], portRows?: number): Snapshot {
  const drawing = readDrawing(stored);
  if (drawing) return { elements: structuredClone(drawing.elements), bodyStyle: drawing.bodyStyle ? structuredClone(drawing.bodyStyle) : null };
  return { elements: effectiveElements(null, ports, portRows).map((element) => ({ ...element, id: newElementId() })), bodyStyle: null };
}

/** What "Salva disegno" stores. */
export function savedDrawing(snapshot: Snapshot): DeviceDrawing {
  return snapshot.bodyStyle ? { elements: snapshot.elements, bodyStyle: snapshot.bodyStyle } : { elements: snapshot.elements };
}

// Tools

/** The rectangle being drawn, in drawing units, kept inside the body; Shift makes it square. */
export function rectDraft(start: Point, pointer: Point, shift: boolean, body: Size): { x: number; y: number; w: number; h: number } {
  const inside = (p: Point) => ({ x: Math.min(body.w, Math.max(0, p.x)), y: Math.min(body.h, Math.max(0, p.y)) });
  const a = inside(start);
  let b = inside(pointer);
  if (shift) {
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const roomX = dx >= 0 ? body.w - a.x : a.x;
    const roomY = dy >= 0 ? body.h - a.y : a.y;
    const side = Math.min(Math.max(Math.abs(dx), Math.abs(dy)), roomX, roomY);
    b = { x: a.x + Math.sign(dx || 1) * side, y: a.y + Math.sign(dy || 1) * side };
  }
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(b.x - a.x), h: Math.abs(b.y - a.y) };
}

/** The rectangle a finished draft creates: none when a side is under one drawing unit. */
export function finishRect(draft: { x: number; y: number; w: number; h: number }, body: Size): RectElement | null {
  if (draft.w < 1 || draft.h < 1) return null;
  return createElement("rect", { x: draft.x / body.w, y: draft.y / body.h, w: draft.w / body.w, h: draft.h / body.h });
}

export const CLOSE_DISTANCE_PX = 10;

/** Whether a click at `pointer` closes the polyline: three points or more and near the first (pixels). */
export function closesPolyline(points: readonly Point[], pointer: Point, pixelsPerUnit: number): boolean {
  if (points.length < 3) return false;
  const first = points[0]!;
  return Math.hypot(pointer.x - first.x, pointer.y - first.y) * pixelsPerUnit <= CLOSE_DISTANCE_PX;
}

/** The polyline a draft (drawing units) makes; none under two points. */
export function finishPolyline(points: readonly Point[], closed: boolean, body: Size): PolylineElement | null {
  if (points.length < 2) return null;
  return createElement("polyline", { points: points.map((p) => ({ x: p.x / body.w, y: p.y / body.h })), closed });
}

export function draftText(count: number): string {
  return translatePlural(
    count,
    "Disegno in corso: {n} punto. Clicca sul disegno per aggiungere un punto; clicca vicino al primo punto per chiudere la forma; doppio click, Invio o Esc per terminare aperta.",
    "Disegno in corso: {n} punti. Clicca sul disegno per aggiungere un punto; clicca vicino al primo punto per chiudere la forma; doppio click, Invio o Esc per terminare aperta.",
  );
}

// Ports

function portElement(portId: string, at: Point): PortElement {
  return { id: newElementId(), kind: "port", portId, x: at.x, y: at.y };
}

export function placePort(elements: readonly DrawingElement[], port: Port): DrawingElement[] {
  return [...elements, portElement(port.id, sidePosition(port))];
}

export function placeAllPorts(elements: readonly DrawingElement[], ports: readonly Port[]): DrawingElement[] {
  const missing = placedPorts(elements, ports).filter((entry) => entry.element === null);
  return [...elements, ...missing.map(({ port }) => portElement(port.id, sidePosition(port)))];
}

/** Every port element replaced by the automatic layout of the ports other than power ports. */
export function gridPorts(elements: readonly DrawingElement[], ports: readonly Port[], rows?: number): DrawingElement[] {
  const shown = ports.filter((port) => !isPower(port));
  const layout = autoPlacePorts(shown, rows ?? 1).map(({ portId, x, y }) => portElement(portId, { x, y }));
  return [...elements.filter((element) => element.kind !== "port"), ...layout];
}

export const gridAvailable = (ports: readonly Port[]) => ports.some((port) => !isPower(port));

export function unplacedCount(elements: readonly DrawingElement[], ports: readonly Port[]): number {
  return placedPorts(elements, ports).filter((entry) => entry.element === null).length;
}

export function unplacedQuestion(count: number): string {
  return translatePlural(
    count,
    "{n} porta non è posizionata sul disegno e non sarà visibile. Salvare comunque?",
    "{n} porte non sono posizionate sul disegno e non saranno visibili. Salvare comunque?",
  );
}

export function removePortsQuestion(placed: number): string {
  const ports = translatePlural(placed, "{n} porta posizionata", "{n} porte posizionate");
  return [
    translate("Rimuovere dal disegno {0}?", [ports]),
    translate("Le porte restano definite sul dispositivo e i collegamenti non cambiano: potrai riposizionarle da \"Porte del dispositivo\"."),
    translate("Annullabile con Ctrl/Cmd+Z; nulla viene salvato finché non premi \"Salva disegno\"."),
  ].join("\n\n");
}

// Symmetry

/** Mirrored copies of the selected elements other than ports, unlinked, with new ids. */
export function mirrorSelection(elements: readonly DrawingElement[], ids: readonly string[], axis: MirrorAxis): { elements: DrawingElement[]; copies: string[] } {
  const chosen = new Set(ids);
  const copies = elements
    .filter((element) => chosen.has(element.id) && element.kind !== "port")
    .map((element) => {
      const { mirrorLinkId: _link, mirrorAxis: _axis, ...rest } = mirrorElement(element, axis);
      return { ...rest, id: newElementId() };
    });
  return { elements: [...elements, ...copies], copies: copies.map((element) => element.id) };
}

export function linkedToEachOther(elements: readonly DrawingElement[], ids: readonly string[]): boolean {
  if (ids.length !== 2) return false;
  const [a, b] = ids.map((id) => elements.find((element) => element.id === id));
  return !!a && !!b && a.mirrorLinkId === b.id && b.mirrorLinkId === a.id;
}

// Fields

/** A typed number clamped to its bounds; null (ignored) for empty or non-numeric input. */
export function numberInput(text: string, min: number, max: number): number | null {
  const trimmed = text.trim().replace(",", ".");
  if (trimmed === "") return null;
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return null;
  return Math.min(max, Math.max(min, value));
}

export const BORDER_PRESETS: readonly { label: string; mm: number }[] = [
  { label: markForTranslation("Nessuno"), mm: 0 },
  { label: markForTranslation("Sottile"), mm: 0.25 },
  { label: markForTranslation("Medio"), mm: 0.5 },
  { label: markForTranslation("Spesso"), mm: 1 },
];

/** A border width (fraction of the box height) in millimetres, to 0.05. */
export function borderMm(strokeWidth: number | undefined, boxHeightMm: number): number {
  return Math.round(((strokeWidth ?? 0) * boxHeightMm) / 0.05) * 0.05;
}

export function borderFromMm(mm: number, boxHeightMm: number): number {
  return Math.min(10, Math.max(0, mm)) / boxHeightMm;
}

/** The preset within 0.03 mm of the width, or null. */
export function matchingPreset(mm: number): number | null {
  const exact = (strokeMm: number) => BORDER_PRESETS.find((preset) => Math.abs(preset.mm - strokeMm) <= 0.03);
  return exact(mm)?.mm ?? null;
}

export type BoxField = "x" | "y" | "w" | "h";

/** A box kind's field in millimetres (or schematic units), rounded to 0.1. */
export function boxFieldValue(element: { x: number; y: number; w: number; h: number }, field: BoxField, box: { widthMm: number; heightMm: number }): number {
  const size = field === "x" || field === "w" ? box.widthMm : box.heightMm;
  return Math.round(element[field] * size * 10) / 10;
}

/** The fraction stored for a typed box field: X and Y at least 0, sizes at least 0.1. */
export function boxFieldFraction(field: BoxField, value: number, box: { widthMm: number; heightMm: number }): number {
  const size = field === "x" || field === "w" ? box.widthMm : box.heightMm;
  return Math.max(field === "x" || field === "y" ? 0 : 0.1, value) / size;
}

/** The project's drawing text scale stepped by `delta`, within 0.5..2 and rounded to 0.05. */
export function stepTextScale(current: number, delta: number): number {
  const next = Math.min(2, Math.max(0.5, current + delta));
  return Math.round(next / 0.05) * 0.05;
}

// Copy from another type

export const COPY_LIST_CAP = 60;

export interface CopyCandidate {
  id: string;
  name: string;
  manufacturer?: string;
  model?: string;
  code?: string;
  drawing?: unknown;
  drawingTop?: unknown;
}

/** Types with a drawing of this view, the edited one aside, filtered by the search; at most 60 shown. */
export function copyCandidates<T extends CopyCandidate>(types: readonly T[], top: boolean, excludeId: string | null, query: string): { shown: T[]; total: number } {
  const needle = query.trim().toLowerCase();
  const matches = types.filter((type) => {
    if (type.id === excludeId) return false;
    const drawing = readDrawing(top ? type.drawingTop : type.drawing);
    if (!drawing || drawing.elements.length === 0) return false;
    if (needle === "") return true;
    return [type.name, type.manufacturer, type.model, type.code].some((text) => typeof text === "string" && text.toLowerCase().includes(needle));
  });
  return { shown: matches.slice(0, COPY_LIST_CAP), total: matches.length };
}

export function copyCountText(total: number, top: boolean): string {
  const count = translatePlural(total, "{n} tipo con un disegno", "{n} tipi con un disegno");
  const view = top ? translate("vista superiore") : translate("frontale");
  const more = total > COPY_LIST_CAP ? ` ${translate("— mostrati i primi {0}, affina la ricerca", [String(COPY_LIST_CAP)])}` : "";
  return `${count} ${view}${more}`;
}

/** The confirmation a copy needs, or null when nothing would be lost. */
export function copyConfirmation(current: readonly DrawingElement[], includePorts: boolean, sourceName: string): string | null {
  const artwork = current.some((element) => element.kind !== "port");
  const placed = current.some((element) => element.kind === "port");
  if (!artwork && !(includePorts && placed)) return null;
  const first =
    includePorts && placed
      ? translate("Il disegno attuale verrà sostituito con quello di \"{0}\", comprese le posizioni delle porte.", [sourceName])
      : translate("Il disegno attuale verrà sostituito con quello di \"{0}\". Le porte già posizionate restano dove sono.", [sourceName]);
  return `${first}\n\n${translate("Annullabile con Ctrl/Cmd+Z; nulla viene salvato finché non premi \"Salva disegno\".")}`;
}

/** The header's message after a copy. */
export function copyMessage(copied: CopiedDrawing, sourceName: string, includePorts: boolean): string {
  let text = translatePlural(copied.artwork, "Copiato {n} elemento da \"{0}\"", "Copiati {n} elementi da \"{0}\"", [sourceName]);
  if (includePorts) {
    const skipped = copied.skippedPorts > 0 ? translatePlural(copied.skippedPorts, ", {n} non presente qui ignorata", ", {n} non presenti qui ignorate") : "";
    text += ` ${translatePlural(copied.copiedPorts, "· {n} porta posizionata{0}", "· {n} porte posizionate{0}", [skipped])}`;
  }
  return text;
}

export function selectionText(count: number): string {
  return translatePlural(
    count,
    "{n} elemento selezionato. Trascinalo per spostarlo; usa Allinea, Distribuisci, \"Specchia selezione\" o \"Unisci\" nel pannello a sinistra.",
    "{n} elementi selezionati. Trascinane uno per spostarli insieme; usa Allinea, Distribuisci, \"Specchia selezione\" o \"Unisci\" nel pannello a sinistra.",
  );
}
