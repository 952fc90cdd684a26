// The tools panel's and the rail's rules that draw nothing: the rail's groups, what a tool change
// drops, the drawing's size and scale text, the measured distance, and the two-field size forms.
// Plain functions, tested in Node.
import { currentLocale, markForTranslation, parseNumber, translate } from "../../i18n";
import type { Drawing } from "../../drawing/types";
import type { Point } from "../../model/records";
import { routeToolsShown, type CableToggles } from "../../utils/deviceLayoutCable";
import type { PlanTool } from "./planView";

export type RailIcon = "hand" | "arrow" | "cable" | "floor" | "rack";

export interface RailTool {
  group: number;
  tool: Exclude<PlanTool, "align-pick">;
  /** A text mark, or one of the rail's drawn icons. */
  mark: string | { icon: RailIcon };
  title: string;
}

export const RAIL_TOOLS: readonly RailTool[] = [
  { group: 1, tool: "pan", mark: { icon: "hand" }, title: markForTranslation("Muovi — trascina per spostare la vista") },
  { group: 2, tool: "select", mark: { icon: "arrow" }, title: markForTranslation("Seleziona — clicca una linea o polilinea CAD per trovarne il layer") },
  { group: 3, tool: "crop", mark: "⬚", title: markForTranslation("Ritaglia — seleziona l’area utile del disegno") },
  { group: 3, tool: "calibrate", mark: "📏", title: markForTranslation("Calibra — imposta la scala reale del disegno") },
  { group: 3, tool: "measure", mark: "↔", title: markForTranslation("Misura — misura una distanza reale") },
  { group: 3, tool: "dimension", mark: "⟷", title: markForTranslation("Quota — crea una quota CAD persistente (due punti + posizione della linea)") },
  { group: 4, tool: "route", mark: { icon: "cable" }, title: markForTranslation("Percorso cavo — traccia il percorso reale di un cavo selezionato") },
  { group: 4, tool: "shared-route", mark: "🛤️", title: markForTranslation("Percorsi condivisi — traccia o modifica un percorso condiviso tra due zone") },
  { group: 5, tool: "zone-trace", mark: "⬠", title: markForTranslation("Traccia zone — disegna il contorno di una zona sulla planimetria") },
  { group: 5, tool: "floor-trace", mark: { icon: "floor" }, title: markForTranslation("Traccia piani — disegna il contorno di un piano quando il foglio ne contiene più di uno") },
  { group: 6, tool: "junction", mark: "⏚", title: markForTranslation("Punti di giunzione — segna dove un cavo passa da un piano all’altro (cavedio verticale)") },
  { group: 6, tool: "rack", mark: { icon: "rack" }, title: markForTranslation("Rack — posiziona un rack, i dispositivi al suo interno lo seguono automaticamente") },
];

/** The rail's groups in order, each with its tools; the route tools' group only while a cable toggle is on. */
export function railGroups(toggles: CableToggles): RailTool[][] {
  const groups: RailTool[][] = [];
  for (const entry of RAIL_TOOLS) {
    if (entry.group === 4 && !routeToolsShown(toggles)) continue;
    const last = groups[groups.length - 1];
    if (last && last[0]!.group === entry.group) last.push(entry);
    else groups.push([entry]);
  }
  return groups;
}

export interface TwoPointDraft {
  pointA?: Point | null;
  pointB?: Point | null;
}

/** The drafts a tool change drops. */
export interface ToolDrafts {
  tool: PlanTool;
  cropDraft: unknown;
  calibrationDraft: TwoPointDraft | null;
  measureDraft: TwoPointDraft | null;
}

/** The state after choosing a tool: the crop, calibration and measure drafts go, whatever the tool. */
export function withTool<S extends ToolDrafts>(state: S, tool: PlanTool): S {
  return { ...state, tool, cropDraft: null, calibrationDraft: null, measureDraft: null };
}

const upTo2 = (value: number, locale: string) => new Intl.NumberFormat(locale, { maximumFractionDigits: 2, useGrouping: false }).format(value);

/** "1200 × 800 px", then "· scala 0.02 m/px" on a calibrated drawing. */
export function drawingSizeText(drawing: Pick<Drawing, "width" | "height" | "scale" | "units">, locale: string = currentLocale): string {
  const size = `${Math.round(drawing.width)} × ${Math.round(drawing.height)} px`;
  if (typeof drawing.scale !== "number" || !Number.isFinite(drawing.scale)) return size;
  return `${size} ${translate("· scala")} ${upTo2(drawing.scale, locale)} ${translate("{0}/px", [drawing.units])}`;
}

/** The measured distance in the drawing's unit, or null until both points are set on a calibrated drawing. */
export function measuredText(draft: TwoPointDraft | null, drawing: Pick<Drawing, "scale" | "units">, locale: string = currentLocale): string | null {
  if (!draft?.pointA || !draft.pointB || typeof drawing.scale !== "number" || !Number.isFinite(drawing.scale)) return null;
  const length = Math.hypot(draft.pointB.x - draft.pointA.x, draft.pointB.y - draft.pointA.y) * drawing.scale;
  return `${upTo2(length, locale)} ${drawing.units}`;
}

/** A typed number in the language's form, or null when it is no number. */
export function typedNumber(text: string): number | null {
  const parsed = parseNumber(text);
  return parsed === "" ? null : Number(parsed);
}

/** The pair a two-field size form writes: only when both values are above 0. */
export function sizeToWrite(widthText: string, heightText: string): { width: number; height: number } | null {
  const width = typedNumber(widthText);
  const height = typedNumber(heightText);
  return width !== null && height !== null && width > 0 && height > 0 ? { width, height } : null;
}

/** "Quota (m)": empty is none; text that is no number changes nothing (undefined). */
export function elevationToWrite(text: string): number | null | undefined {
  if (text.trim() === "") return null;
  const value = typedNumber(text);
  return value === null ? undefined : value;
}
