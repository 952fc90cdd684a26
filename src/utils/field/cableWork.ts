// The cable screen's work: the next stage to mark and what marking it does, the current test
// result as the screen words it, measurements as one line, and the facts of its header.
import { translate } from "../../i18n";
import type { PhysicalCableType } from "../../model/catalogRecords";
import { isRecord, storedText, type Connection, type Device } from "../../model/records";
import { connectionPhysicalType } from "../cableSegments";
import { cableZones, isLocalCable } from "../cableCodes";
import { cableTestSummary, type CableCommissioningState, type TestResult } from "../commissioning/state";
import type { CableStage } from "../commissioning/vocabulary";
import { MIXED, stageLabel } from "../workStages";
import type { Tone } from "../vocabulary";

export type StageStep =
  | { stage: "installed"; label: string; fields: { installStatus: "posato" } }
  | { stage: "terminated"; label: string; fields: { terminationStatus: "terminato" } }
  | { stage: "labelled"; label: string; fields: { labelStatus: "etichettato" } }
  | { stage: "tested"; label: string; opensTest: true }
  | { stage: "verified"; label: string; verifies: true };

/** The button for the first stage the cable has not reached; null when all five are. */
export function nextStageStep(state: Pick<CableCommissioningState, "stages">): StageStep | null {
  const order: CableStage[] = ["installed", "terminated", "labelled", "tested", "verified"];
  const first = order.find((stage) => !state.stages[stage]);
  switch (first) {
    case "installed":
      return { stage: first, label: translate("Segna posato"), fields: { installStatus: "posato" } };
    case "terminated":
      return { stage: first, label: translate("Segna terminato"), fields: { terminationStatus: "terminato" } };
    case "labelled":
      return { stage: first, label: translate("Segna etichettato"), fields: { labelStatus: "etichettato" } };
    case "tested":
      return { stage: first, label: translate("Registra test"), opensTest: true };
    case "verified":
      return { stage: first, label: translate("Segna verificato"), verifies: true };
    default:
      return null;
  }
}

const RESULT_TEXTS: Record<TestResult, { text: () => string; tone: Tone }> = {
  pass: { text: () => translate("PASS"), tone: "ok" },
  fail: { text: () => translate("FAIL"), tone: "bad" },
  partial: { text: () => translate("Parziale"), tone: "warn" },
  not_tested: { text: () => translate("Non testato"), tone: "neutral" },
  none: { text: () => translate("Nessun test registrato"), tone: "none" },
};

/**
 * "Esito attuale": from the records when there are any; else a stored `testStatus` followed by
 * " (manuale)" (`da_testare` as "Non testato"); else nothing recorded.
 */
export function currentTestResult(connection: Connection): { text: string; tone: Tone } {
  const records = Array.isArray(connection.testRecords) ? connection.testRecords : [];
  if (records.length === 0) {
    const status = storedText(connection.testStatus);
    if (status === "pass" || status === "fail" || status === "da_testare") {
      const shown = status === "da_testare" ? RESULT_TEXTS.not_tested : RESULT_TEXTS[status];
      return { text: translate("{0} (manuale)", [shown.text()]), tone: shown.tone };
    }
    return { text: RESULT_TEXTS.none.text(), tone: "none" };
  }
  const result = RESULT_TEXTS[cableTestSummary(connection).result];
  return { text: result.text(), tone: result.tone };
}

/** Label: value unit, the empty parts left out, measurements joined by " · ". */
export function measurementsText(measurements: unknown): string {
  if (!Array.isArray(measurements)) return "";
  return measurements
    .filter(isRecord)
    .map((row) => {
      const label = storedText(row.label).trim();
      const amount = [storedText(row.value).trim(), storedText(row.unit).trim()].filter((part) => part !== "").join(" ");
      return label === "" ? amount : amount === "" ? label : `${label}: ${amount}`;
    })
    .filter((text) => text !== "")
    .join(" · ");
}

export interface CableHeaderFacts {
  /** "Locale (Short)" or "Tra zone (Long)". */
  distance: string;
  physicalType: string;
  lengthMeters: number | null;
  route: string;
  branches: number;
}

/** What the cable screen's header says of the cable: from the stored record and the catalogs. */
export function cableHeaderFacts(connection: Connection, devicesById: ReadonlyMap<string, Device>, physicalCableTypes: readonly PhysicalCableType[]): CableHeaderFacts {
  const zones = cableZones(connection, devicesById);
  const local = isLocalCable(zones.fromZone, zones.toZone, zones.fromZoneId, zones.toZoneId);
  const typeId = connectionPhysicalType(connection).effectiveTypeId;
  const physical = typeId === MIXED ? stageLabel(MIXED) : (physicalCableTypes.find((type) => type.id === typeId)?.label ?? "");
  const length = typeof connection.lengthMeters === "number" && Number.isFinite(connection.lengthMeters) ? connection.lengthMeters : null;
  return {
    distance: local ? translate("Locale (Short)") : translate("Tra zone (Long)"),
    physicalType: storedText(physical),
    lengthMeters: length,
    route: storedText(connection.route),
    branches: Array.isArray(connection.toEndpoints) ? connection.toEndpoints.filter(isRecord).length : 0,
  };
}
