// The overview's wording of the library checks and the cable-end repairs.
import { markForTranslation, translate } from "../../i18n";
import type { DivergedPortItem, MissingPortItem, MissingTypeItem, RestoreResult, RestoreStatus } from "../../library/catalogueRestore";
import type { MissingPortFinding, PortCandidate } from "../../utils/endpoints";

/** A port as its label (or "?") and its signal type in brackets. */
export function portText(port: { label?: unknown; type?: unknown } | null | undefined): string {
  const label = typeof port?.label === "string" && port.label !== "" ? port.label : "?";
  const type = typeof port?.type === "string" && port.type !== "" ? ` (${port.type})` : "";
  return `${label}${type}`;
}

export const missingTypeLine = (item: MissingTypeItem) => translate("Il tipo {0} non è nella libreria attuale: il progetto lo usa dalla propria copia.", [item.name]);

export const missingPortLine = (item: MissingPortItem) => translate("{0}: la porta {1} non è nella libreria attuale.", [item.typeName, portText(item.definition)]);

export const divergedLine = (item: DivergedPortItem) =>
  translate("{0}: il progetto usava la porta {1}, la libreria ora la definisce {2}.", [item.typeName, portText(item.reference), portText(item.current)]);

/** How one item is named in the question and in its result line. */
export function restoreItemName(entry: { kind: "type"; item: MissingTypeItem } | { kind: "port"; item: MissingPortItem }): string {
  return entry.kind === "type" ? translate("tipo {0}", [entry.item.name]) : translate("{0} · porta {1}", [entry.item.typeName, portText(entry.item.definition)]);
}

export function restoreQuestion(entries: readonly ({ kind: "type"; item: MissingTypeItem } | { kind: "port"; item: MissingPortItem })[]): string {
  return translate("Aggiungere alla libreria attuale: {0}? Si aggiunge soltanto: nulla di esistente viene modificato e i cavi non cambiano.", [entries.map(restoreItemName).join("; ")]);
}

export const acceptQuestion = (item: DivergedPortItem) =>
  translate("Usare la definizione della libreria per la porta {0} di {1}? Il progetto la ricorderà così da ora; i cavi non cambiano. Annullabile con Annulla.", [portText(item.current), item.typeName]);

const RESULT_LINES: Record<RestoreStatus, string> = {
  restored: markForTranslation("Ripristinato nella libreria: {0}."),
  already: markForTranslation("Già presente nella libreria: {0}."),
  "type-exists": markForTranslation("Già presente nella libreria: {0}."),
  conflict: markForTranslation("Non ripristinato: {0} — nella libreria esiste già una porta con lo stesso id ma diversa."),
  "type-missing": markForTranslation("Non ripristinato: {0} — il tipo non è più nella libreria."),
  "scope-changed": markForTranslation("Non ripristinato: {0} — la libreria attiva è cambiata, riapri la scheda e riprova."),
  failed: markForTranslation("Non ripristinato: {0} — scrittura nella libreria non riuscita."),
};

export function restoreResultLine(result: RestoreResult): string {
  // i18n-marked: the lines of RESULT_LINES
  const line = translate(RESULT_LINES[result.status], [restoreItemName(result)]);
  return result.error ? `${line} (${result.error})` : line;
}

/** The line under an orphan cable end, by what is known of its missing port. */
export function orphanStatusLine(finding: MissingPortFinding): string {
  if (finding.status === "type-unavailable") return translate("tipo dispositivo non disponibile in questa libreria — le porte non sono verificabili (non è una porta persa)");
  if (finding.status === "historical" && finding.historical) {
    const type = finding.historical.type !== "" ? ` (${finding.historical.type})` : "";
    return translate("era collegato a {0}{1} — porta non più presente nel tipo attuale", [finding.historical.label || (finding.missingPortId ?? ""), type]);
  }
  return translate("porta con id {0} non presente nel tipo attuale — nome originale non registrato nel progetto", [finding.missingPortId ?? ""]);
}

/** The missing port in the repair question: "{label} (id {id})", or "id {id}" without a recorded label. */
export function missingPortName(finding: MissingPortFinding): string {
  const id = finding.missingPortId ?? "";
  const label = finding.historical?.label;
  return label ? translate("{0} (id {1})", [label, id]) : translate("id {0}", [id]);
}

export const repairQuestion = (finding: MissingPortFinding, candidate: PortCandidate) =>
  translate("Ricollegare {0} su {1} dalla porta {2} alla porta {3} ({4})? Verifica che sia lo stesso connettore fisico. Annullabile con Annulla.", [
    finding.code,
    finding.deviceName,
    missingPortName(finding),
    candidate.label,
    candidate.type,
  ]);
