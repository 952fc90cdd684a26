// The cable section's readings and messages over the segment rules of src/utils/cableSegments.ts:
// percentages shown and typed, the segment editor's check, the restore check. Plain TypeScript.
import { parseNumber, translate } from "../../i18n";
import type { PhysicalCableType } from "../../model/catalogRecords";
import { arePortsCompatible } from "../../library/signalTypes";
import type { CableSegment, Connection, Device, Port } from "../../model/records";
import { portKey, usedPortKeys } from "../../utils/endpoints";
import { portDisplayNames } from "../../utils/portDisplay";
import { isVisibleInZoneFilter, type ZoneFilter } from "../../utils/zones";
import { addSegment, segmentRanges, updateSegment, type SegmentBase, type SegmentField, type SegmentIssue } from "../../utils/cableSegments";
import { compareNatural } from "../../utils/naturalOrder";

/** A fraction along the cable as the percentage shown: round(f × 1000) / 10. */
export const percentOf = (fraction: number): number => Math.round(fraction * 1000) / 10;

/** The issues of a segment check as one text, in the order given. */
export function segmentIssuesText(issues: readonly SegmentIssue[]): string {
  return issues
    .map((issue) => {
      switch (issue.type) {
        case "overlap":
          return translate("Il tratto si sovrappone a un altro tratto.");
        case "invalid-range":
          return translate("Il punto iniziale deve essere precedente al punto finale.");
        case "out-of-bounds":
          return translate("I valori devono essere compresi tra 0% e 100%.");
        case "invalid-install-status":
          return translate("Stato posa non valido.");
        case "zero-length-window":
          return translate("Nessuno spazio disponibile da questo punto in poi.");
        case "duplicate-id":
        case "not-found":
          return translate("Errore interno — riprova.");
        default:
          return translate("Valore non valido.");
      }
    })
    .join(" ");
}

export interface SegmentDraft {
  from: string;
  to: string;
  installStatus: string;
  /** "" inherits the cable's type. */
  physicalCableTypeId: string;
}

export type SegmentCheck = { ok: true; segment: CableSegment } | { ok: false; message: string };

/**
 * The segment the editor would store (a new one with the id the check gave it, or the edited one),
 * or the message why not. Percentages are read with the interface language's decimal sign.
 */
export function checkSegmentDraft(segments: readonly CableSegment[], draft: SegmentDraft, editingId: string | null): SegmentCheck {
  const from = parseNumber(draft.from);
  const to = parseNumber(draft.to);
  if (from === "" || to === "") return { ok: false, message: translate("Inserisci valori percentuali validi.") };
  const overrides: CableSegment["overrides"] = {};
  if (draft.installStatus !== "") overrides.installStatus = draft.installStatus;
  if (draft.physicalCableTypeId !== "") overrides.physicalCableTypeId = draft.physicalCableTypeId;
  const fields = { startFraction: Number(from) / 100, endFraction: Number(to) / 100 };
  const result = editingId === null ? addSegment(segments, { ...fields, overrides }) : updateSegment(withoutOverrides(segments, editingId), editingId, { ...fields, overrides });
  if (!result.ok) return { ok: false, message: segmentIssuesText(result.issues) };
  const id = editingId ?? result.segments.find((segment) => !segments.some((old) => old.id === segment.id))?.id;
  const segment = result.segments.find((entry) => entry.id === id);
  return segment ? { ok: true, segment } : { ok: false, message: translate("Errore interno — riprova.") };
}

// An edit replaces the segment's overrides rather than merging them in.
function withoutOverrides(segments: readonly CableSegment[], id: string): CableSegment[] {
  return segments.map((segment) => (segment.id === id ? { ...segment, overrides: {} } : segment));
}

/** The fields "Ripristina" puts back, or the message when none is ticked. */
export function restoreFields(status: boolean, physicalType: boolean): { ok: true; fields: SegmentField[] } | { ok: false; message: string } {
  const fields: SegmentField[] = [];
  if (status) fields.push("installStatus");
  if (physicalType) fields.push("physicalCableTypeId");
  return fields.length > 0 ? { ok: true, fields } : { ok: false, message: translate("Seleziona almeno un campo da ripristinare.") };
}

/** The physical type choices: the project's by label, and an id no longer among them kept as unknown. */
export function physicalTypeChoices(types: readonly PhysicalCableType[], currentId: string | null | undefined): { value: string; label: string }[] {
  const choices = [...types].sort((a, b) => compareNatural(a.label, b.label)).map((type) => ({ value: type.id, label: type.label }));
  if (currentId && !types.some((type) => type.id === currentId)) choices.push({ value: currentId, label: translate("Tipo cavo sconosciuto ({0})", [currentId]) });
  return choices;
}

export interface BoundaryDraft {
  connectionId: string;
  branchId: string | null;
  fraction: number;
}

/** The project's boundary draft when it is on this cable's run (null: the main run), else null. */
export function boundaryDraftOn(draft: unknown, connectionId: string, branchId: string | null): BoundaryDraft | null {
  if (typeof draft !== "object" || draft === null) return null;
  const fields = draft as Record<string, unknown>;
  if (fields.connectionId !== connectionId || (fields.branchId ?? null) !== branchId || typeof fields.fraction !== "number" || !Number.isFinite(fields.fraction)) return null;
  return { connectionId, branchId, fraction: fields.fraction };
}

/** The values a segment sets at a point, "" where the base is in force: the boundary form's first values. */
export function valuesInForce(base: SegmentBase, segments: unknown, fraction: number): { installStatus: string; physicalCableTypeId: string } {
  const ranges = segmentRanges(base, segments);
  const range = ranges.find((entry) => fraction >= entry.startFraction && fraction < entry.endFraction) ?? ranges[ranges.length - 1];
  if (!range || range.source === "base") return { installStatus: "", physicalCableTypeId: "" };
  const baseStatus = base.installStatus ?? "";
  const baseType = base.physicalCableTypeId ?? null;
  return {
    installStatus: range.installStatus !== baseStatus ? range.installStatus : "",
    physicalCableTypeId: range.physicalCableTypeId !== baseType ? (range.physicalCableTypeId ?? "") : "",
  };
}

export interface BranchChoice {
  deviceId: string;
  deviceLabel: string;
  ports: { id: string; label: string }[];
}

/**
 * Where a new branch end may go: devices visible in the zone filter with free ports compatible with
 * the cable's signal, each port by its display name. The cable's own ports count as taken.
 */
export function branchChoices(
  connection: Connection,
  devices: readonly Device[],
  connections: readonly Connection[],
  zoneFilter: ZoneFilter,
  portsOf: (device: Device) => readonly Port[],
): BranchChoice[] {
  const used = usedPortKeys(connections);
  const signal = typeof connection.type === "string" ? connection.type : "";
  const choices: BranchChoice[] = [];
  for (const device of devices) {
    if (!isVisibleInZoneFilter(device, zoneFilter)) continue;
    const ports = portDisplayNames(portsOf(device))
      .filter((entry) => !used.has(portKey(device.id, entry.id)) && arePortsCompatible(signal, entry.port.type))
      .map((entry) => ({ id: entry.id, label: entry.display }));
    if (ports.length > 0) choices.push({ deviceId: device.id, deviceLabel: device.label, ports });
  }
  return choices;
}
