// The readability check before an all-zones or whole-project request: the choices offered per
// flagged zone, their defaults, and what the answers make of the request.
import { defaultZoneChoice, type FlaggedZone, type ZoneChoice } from "../../exports/zoneReadability";
import { formatNumber, translate } from "../../i18n";

export type { CableGroup, FlaggedZone, ZoneChoice } from "../../exports/zoneReadability";

export function defaultChoices(zones: readonly FlaggedZone[]): Record<string, ZoneChoice> {
  return Object.fromEntries(zones.map((zone) => [zone.rowKey, defaultZoneChoice(zone)]));
}

export type ReadabilityOutcome = "continue" | "toPdf" | "cancel";

/** A manual choice cancels; tiles or areas turn a print into a PDF; otherwise the request goes on. */
export function readabilityOutcome(format: "print" | "pdf", choices: Readonly<Record<string, ZoneChoice>>): ReadabilityOutcome {
  const values = Object.values(choices);
  if (values.some((choice) => choice.mode === "manual")) return "cancel";
  if (format === "print" && values.some((choice) => choice.mode === "areas" || choice.mode === "boxes")) return "toPdf";
  return "continue";
}

export const WAITING_DIALOG_MS = 400;

export interface ReadabilityDeps {
  analyse(): Promise<readonly FlaggedZone[]>;
  /** Shows the waiting dialog; answers the function that hides it. */
  showWaiting(): () => void;
  /** Asks the user; null when the dialog was cancelled or closed. */
  ask(zones: readonly FlaggedZone[]): Promise<Record<string, ZoneChoice> | null>;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/**
 * Runs the check: the waiting dialog only after 400 ms without a result; no flagged zone (or an
 * analysis that fails) lets the request go on unchanged. Answers null when the request is cancelled,
 * else its format and choices.
 */
export async function checkReadability(
  format: "print" | "pdf",
  deps: ReadabilityDeps,
): Promise<{ format: "print" | "pdf"; choices: Record<string, ZoneChoice> | null } | null> {
  let hide: (() => void) | null = null;
  const handle = deps.setTimeout(() => (hide = deps.showWaiting()), WAITING_DIALOG_MS);
  let flagged: readonly FlaggedZone[];
  try {
    flagged = await deps.analyse();
  } catch {
    flagged = [];
  } finally {
    deps.clearTimeout(handle);
    (hide as (() => void) | null)?.();
  }
  if (flagged.length === 0) return { format, choices: null };
  const choices = await deps.ask(flagged);
  if (!choices) return null;
  const outcome = readabilityOutcome(format, choices);
  if (outcome === "cancel") return null;
  return { format: outcome === "toPdf" ? "pdf" : format, choices };
}

/** The text size the check asks for, in mm. */
export const MIN_READABLE_MM = 2;

const oneDecimal = (value: number, locale: string) => new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1 }).format(value);

/** "Cavi: {0} · su una pagina il testo sarebbe a {1} mm", one decimal, "–" without a height. */
export function zoneSizeText(zone: FlaggedZone, locale: string): string {
  const mm = zone.textMm === null || !Number.isFinite(zone.textMm) ? "–" : oneDecimal(zone.textMm, locale);
  return translate("Cavi: {0} · su una pagina il testo sarebbe a {1} mm", [formatNumber(zone.cables, locale), mm]);
}

/** Each cable-type group as its label and its count in brackets. */
export const groupsText = (zone: FlaggedZone) => zone.groups.map((group) => `${group.label} (${group.count})`).join(", ");

export type ReadabilityFooter = { note: string | null; confirm: string };

/** The note and the confirming button for the choices as they stand. */
export function readabilityFooter(format: "print" | "pdf", choices: Readonly<Record<string, ZoneChoice>>): ReadabilityFooter {
  const outcome = readabilityOutcome(format, choices);
  if (outcome === "cancel") {
    return {
      note: translate(
        "L'export viene annullato: crea le aree di stampa dal pannello 📐 Aree di stampa del canvas, poi riesporta. Se contengono tutta la zona vengono usate al posto della zona.",
      ),
      confirm: translate("Chiudi e crea le aree"),
    };
  }
  if (outcome === "toPdf") return { note: translate("I riquadri si producono solo in PDF: la stampa diretta diventa un export PDF."), confirm: translate("Esporta PDF") };
  return { note: null, confirm: translate("Continua") };
}
