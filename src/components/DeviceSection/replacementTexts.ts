// What the replace-product dialog says about a plan: refusals, blockers, rows and the summary, and
// the request it sends from the user's choices.
import { translate } from "../../i18n";
import { productName } from "../../library/productSearch";
import type { Device, DeviceType } from "../../model/records";
import type { OverrideGroup, ReplacementBlocker, ReplacementPlan, ReplacementRequest, ReplacementRow, ReplacementSummary } from "../../utils/typeReplacement";
import { defaultPortMap } from "../../utils/typeReplacement";
import { roundTo2 } from "../../utils/rackPower";

export function refusalMessage(code: string): string {
  switch (code) {
    case "device_missing":
      return translate("Il dispositivo non esiste più.");
    case "same_type":
      return translate("Il dispositivo usa già questo prodotto.");
    case "new_type_unresolved":
      return translate("Il nuovo prodotto non è più disponibile.");
    case "old_type_unresolved":
      return translate("Il prodotto attuale non è disponibile nella libreria.");
    case "kit_member":
      return translate("Il dispositivo fa parte di un kit: la sostituzione non è supportata.");
    case "contained":
      return translate("Il dispositivo è contenuto in un altro: la sostituzione non è supportata.");
    case "custom_ports":
      return translate("Il dispositivo ha porte personalizzate: la sostituzione non è supportata.");
    case "custom_drawing_ports":
      return translate("Il disegno personalizzato del dispositivo contiene porte: la sostituzione non è supportata.");
    case "composite_type":
      return translate("I prodotti compositi (kit) non sono supportati.");
    case "type_changed":
      return translate("Il prodotto del dispositivo è cambiato: riapri la finestra.");
    case "definition_changed":
      return translate("La definizione di un prodotto è cambiata: riapri la finestra per ricontrollare l'anteprima.");
    case "not_editable":
      return translate("Non hai i permessi per modificare questo progetto.");
    default:
      return translate("La sostituzione non è stata applicata: riprova.");
  }
}

export function overrideGroupLabel(group: string): string {
  switch (group as OverrideGroup) {
    case "identity":
      return translate("Marca, modello, codice e descrizione");
    case "power":
      return translate("Potenza e PoE");
    case "physical":
      return translate("Misure fisiche");
    case "rack":
      return translate("Unità rack (RU)");
    case "schema":
      return translate("Dimensioni e disegno nello schema");
    default:
      return group;
  }
}

export function blockerMessage(blocker: ReplacementBlocker, rows: readonly ReplacementRow[]): string {
  const port = rows.find((row) => row.oldPortId === blocker.portId)?.oldLabel ?? blocker.portId ?? "";
  switch (blocker.code) {
    case "port_unmapped":
      return translate("La porta {0} è in uso: scegli dove spostarla.", [port]);
    case "target_missing":
      return translate("La destinazione scelta per la porta {0} non esiste.", [port]);
    case "target_duplicate":
      return translate("La porta {0} e un'altra porta puntano alla stessa destinazione.", [port]);
    case "target_not_network":
      return translate("La destinazione scelta per la porta {0} non è una porta di rete.", [port]);
    case "row_unconfirmed":
      return translate("Conferma la differenza per la porta {0}.", [port]);
    case "switch_config_blocked":
      return translate("Il nuovo prodotto non è uno switch: la configurazione delle porte (VLAN) andrebbe persa.");
    case "override_choice":
      return translate("Scegli se mantenere o ripristinare: {0}.", [overrideGroupLabel(blocker.group ?? "")]);
    case "rack_not_mountable":
      return translate("Il dispositivo è in un rack ma il nuovo prodotto non ha unità rack (RU).");
    case "rack_conflict":
      return translate("Il nuovo prodotto non entra nella posizione attuale del rack.");
    case "branch_identity_collision":
      return translate("Due diramazioni dello stesso cavo finirebbero sulla stessa porta.");
    default:
      return blocker.code;
  }
}

export const replacementIntro = (device: Device, current: DeviceType): string =>
  translate(
    "Il dispositivo {0} passa dal prodotto {1} a un altro, mantenendo posizione, nome e collegamenti. Scegli dove spostare le porte in uso: nessuna scelta viene fatta al posto tuo.",
    [device.label, productName(current)],
  );

/** The old label, its id in parentheses when different, and "(porta mancante)" when the old port is gone. */
export function rowTitle(row: ReplacementRow): string {
  const base = row.oldLabel !== row.oldPortId ? `${row.oldLabel} (${row.oldPortId})` : row.oldLabel;
  return row.oldMissing ? `${base} (${translate("porta mancante")})` : base;
}

export function rowUses(row: ReplacementRow): string {
  const parts: string[] = [];
  if (row.uses.cable > 0) parts.push(translate("cavi: {0}", [String(row.uses.cable)]));
  if (row.uses.interface > 0) parts.push(translate("interfacce: {0}", [String(row.uses.interface)]));
  if (row.uses.switchPort) parts.push(translate("configurazione switch"));
  return parts.join(" · ");
}

/** "Confermo lo spostamento (...)" for a row whose destination differs; null when nothing differs. */
export function rowConfirmText(row: ReplacementRow): string | null {
  if (row.warnings.length === 0) return null;
  const reasons = row.warnings.map((warning) =>
    warning === "type" ? translate("tipo di porta diverso") : warning === "poeClass" ? translate("classe PoE diversa") : translate("direzione PoE diversa"),
  );
  return translate("Confermo lo spostamento ({0})", [reasons.join(", ")]);
}

export interface SummaryText {
  line: string;
  poe: { text: string; over: boolean }[];
}

export function summaryText(summary: ReplacementSummary): SummaryText {
  const parts = [
    translate("Cavi aggiornati: {0} · interfacce spostate: {1} · scollegate: {2} · porte switch spostate: {3}", [
      String(summary.cablesRemapped),
      String(summary.interfacesRemapped),
      String(summary.interfacesDetached),
      String(summary.switchPortsRemapped),
    ]),
  ];
  if (summary.switchPortsDropped > 0) parts.push(translate("configurazioni switch vuote rimosse: {0}", [String(summary.switchPortsDropped)]));
  if (summary.measuresRealigned.length > 0) parts.push(translate("misure riallineate al nuovo prodotto: {0}", [String(summary.measuresRealigned.length)]));
  if (summary.dinWidthKept) parts.push(translate("larghezza DIN mantenuta: il dispositivo è montato su un pannello DIN"));
  const watts = (value: number) => String(roundTo2(value));
  return {
    line: parts.join(" · "),
    poe: summary.poe.map((change) => ({
      text:
        translate("Budget PoE di {0}: {1} W su {2} W → {3} W su {4} W", [
          change.label,
          watts(change.allocatedBefore),
          watts(change.budgetBefore),
          watts(change.allocatedAfter),
          watts(change.budgetAfter),
        ]) + (change.overAfter ? translate(" (oltre il budget)") : ""),
      over: change.overAfter,
    })),
  };
}

// The user's choices in the dialog.

export interface ReplacementChoices {
  newTypeId: string | null;
  fingerprint: string | null;
  portMap: Record<string, string>;
  detachInterfaces: string[];
  confirmedPorts: string[];
  overrides: Record<string, string>;
}

export const NO_CHOICES: ReplacementChoices = { newTypeId: null, fingerprint: null, portMap: {}, detachInterfaces: [], confirmedPorts: [], overrides: {} };

export function requestOf(deviceId: string, fromTypeId: string, choices: ReplacementChoices): ReplacementRequest | null {
  if (choices.newTypeId === null) return null;
  return {
    deviceId,
    fromTypeId,
    newTypeId: choices.newTypeId,
    fingerprint: choices.fingerprint,
    portMap: choices.portMap,
    detachInterfaces: choices.detachInterfaces,
    confirmedPorts: choices.confirmedPorts,
    overrides: choices.overrides,
  };
}

/** Picking a product: everything reset, rows whose port id the new product also has mapped to it. */
export function choicesForPicked(newTypeId: string, plan: (request: ReplacementRequest) => ReplacementPlan, deviceId: string, fromTypeId: string): ReplacementChoices {
  const first = plan({ deviceId, fromTypeId, newTypeId });
  return { ...NO_CHOICES, newTypeId, fingerprint: first.fingerprint, portMap: defaultPortMap(first.rows) };
}

/** A new destination for a row; its confirmation goes with the old one. */
export function withDestination(choices: ReplacementChoices, oldPortId: string, target: string): ReplacementChoices {
  const portMap = { ...choices.portMap };
  if (target === "") delete portMap[oldPortId];
  else portMap[oldPortId] = target;
  return { ...choices, portMap, confirmedPorts: choices.confirmedPorts.filter((id) => id !== oldPortId) };
}

export function withToggled(list: readonly string[], id: string, on: boolean): string[] {
  const without = list.filter((entry) => entry !== id);
  return on ? [...without, id] : without;
}

/** "Sostituisci" is offered when the plan is fine and the user may edit. */
export const canReplace = (plan: ReplacementPlan | null, canEdit: boolean): boolean => canEdit && plan !== null && plan.ok;
