// Segments: ranges of a cable's length (fractions 0..1) whose install state or physical cable type
// differ from the cable's own. Every operation answers with issues instead of throwing, and stored
// segments that do not validate never stop a view: they are left out of the effective state.
import { translate } from "../i18n";
import { physicalCableTypeLabel, type PhysicalCableType } from "../model/catalogRecords";
import { newId } from "../model/ids";
import { isRecord, type BranchEndpoint, type CableSegment, type CableSegmentOverrides, type Connection } from "../model/records";
import { isInstallStatus, MIXED, stageLabel } from "./workStages";

const EPS = 1e-9;

export const SEGMENT_FIELDS = ["installStatus", "physicalCableTypeId"] as const;
export type SegmentField = (typeof SEGMENT_FIELDS)[number];

/** The values a cable (or a branch, which takes its cable's) has outside its segments. */
export interface SegmentBase {
  installStatus?: string | null;
  physicalCableTypeId?: string | null;
}

export type SegmentIssueType =
  | "invalid-range"
  | "duplicate-id"
  | "out-of-bounds"
  | "overlap"
  | "invalid-install-status"
  | "not-found"
  | "zero-length-window";

export interface SegmentIssue {
  type: SegmentIssueType;
  segmentId?: string;
  segmentIds?: string[];
  message?: string;
  value?: unknown;
}

export interface SegmentRange {
  startFraction: number;
  endFraction: number;
  installStatus: string;
  physicalCableTypeId: string | null;
  source: "base" | "segment";
  segmentId?: string;
}

export interface SegmentEditResult {
  ok: boolean;
  issues: SegmentIssue[];
  /** The new list, or the unchanged (normalised) input when the edit failed. */
  segments: CableSegment[];
}

export type SegmentFieldValues = Partial<Record<SegmentField, string | null>>;

export function newSegmentId(): string {
  return newId("cableSegment");
}

export function newBranchId(): string {
  return newId("branch");
}

/** A branch's key: its id, or for a branch stored without one, its device and port. */
export function branchKey(branch: BranchEndpoint): string {
  return branch.id || `legacy:${branch.deviceId}:${branch.portId}`;
}

export function connectionSegmentBase(connection: Connection): SegmentBase {
  return { installStatus: connection.installStatus ?? "", physicalCableTypeId: connection.physicalCableTypeId ?? null };
}

const isFiniteNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

function snap(value: number): number {
  if (Math.abs(value) <= EPS) return 0;
  if (Math.abs(value - 1) <= EPS) return 1;
  return value;
}

function pointOnCable(fraction: number): number {
  return snap(Number.isFinite(fraction) ? Math.min(1, Math.max(0, fraction)) : 0);
}

export function normalizeSegments(segments: unknown): { segments: CableSegment[]; issues: SegmentIssue[] } {
  if (segments === undefined || segments === null) return { segments: [], issues: [] };
  if (!Array.isArray(segments)) return { segments: [], issues: [{ type: "invalid-range", message: "segments is not an array" }] };
  const issues: SegmentIssue[] = [];
  const items: CableSegment[] = [];
  for (const item of segments) {
    if (!isRecord(item) || typeof item.id !== "string" || item.id.trim() === "") {
      issues.push({ type: "invalid-range", message: "segment is missing a valid id" });
      continue;
    }
    const { startFraction, endFraction } = item;
    if (!isFiniteNumber(startFraction) || !isFiniteNumber(endFraction)) {
      issues.push({ type: "invalid-range", segmentId: item.id, message: "startFraction/endFraction must be finite numbers" });
      continue;
    }
    items.push({
      ...item,
      id: item.id,
      startFraction: snap(startFraction),
      endFraction: snap(endFraction),
      overrides: isRecord(item.overrides) ? { ...item.overrides } : {},
    });
  }
  items.sort((a, b) => a.startFraction - b.startFraction);
  const seen = new Set<string>();
  const kept: CableSegment[] = [];
  for (const segment of items) {
    if (seen.has(segment.id)) issues.push({ type: "duplicate-id", segmentId: segment.id });
    seen.add(segment.id);
    let usable = true;
    if (segment.startFraction < -EPS || segment.endFraction > 1 + EPS) {
      issues.push({ type: "out-of-bounds", segmentId: segment.id });
      usable = false;
    }
    if (segment.startFraction >= segment.endFraction - EPS) {
      issues.push({ type: "invalid-range", segmentId: segment.id, message: "startFraction must be < endFraction" });
      usable = false;
    }
    if (usable) kept.push(segment);
  }
  for (let i = 1; i < kept.length; i += 1) {
    const previous = kept[i - 1]!;
    const current = kept[i]!;
    if (current.startFraction < previous.endFraction - EPS) {
      issues.push({ type: "overlap", segmentIds: [previous.id, current.id] });
    }
  }
  return { segments: kept, issues };
}

export function validateSegments(segments: unknown): { valid: boolean; issues: SegmentIssue[] } {
  const { segments: kept, issues } = normalizeSegments(segments);
  for (const segment of kept) {
    const value = segment.overrides.installStatus;
    if (value !== undefined && value !== null && !isInstallStatus(value)) {
      issues.push({ type: "invalid-install-status", segmentId: segment.id, value });
    }
  }
  return { valid: issues.length === 0, issues };
}

function baseValues(base: SegmentBase): { installStatus: string; physicalCableTypeId: string | null } {
  return {
    installStatus: typeof base.installStatus === "string" ? base.installStatus : "",
    physicalCableTypeId: typeof base.physicalCableTypeId === "string" && base.physicalCableTypeId !== "" ? base.physicalCableTypeId : null,
  };
}

interface Run {
  range: SegmentRange;
  segment?: CableSegment;
}

/** Base runs and segment runs over the whole cable, from normalised segments. */
function walk(base: SegmentBase, segments: readonly CableSegment[]): Run[] {
  const values = baseValues(base);
  const baseRun = (startFraction: number, endFraction: number): Run => ({
    range: { startFraction, endFraction, ...values, source: "base" },
  });
  if (segments.length === 0) return [baseRun(0, 1)];
  const runs: Run[] = [];
  let cursor = 0;
  for (const segment of segments) {
    if (segment.startFraction - cursor > EPS) runs.push(baseRun(cursor, segment.startFraction));
    const { installStatus, physicalCableTypeId } = segment.overrides;
    runs.push({
      segment,
      range: {
        startFraction: segment.startFraction,
        endFraction: segment.endFraction,
        installStatus: typeof installStatus === "string" ? installStatus : values.installStatus,
        physicalCableTypeId:
          typeof physicalCableTypeId === "string" && physicalCableTypeId !== "" ? physicalCableTypeId : values.physicalCableTypeId,
        source: "segment",
        segmentId: segment.id,
      },
    });
    cursor = Math.max(cursor, segment.endFraction);
  }
  if (cursor < 1 - EPS) runs.push(baseRun(cursor, 1));
  return runs;
}

export function segmentRanges(base: SegmentBase, segments: unknown): SegmentRange[] {
  return walk(base, normalizeSegments(segments).segments).map((run) => run.range);
}

interface Span {
  startFraction: number;
  endFraction: number;
}

/** The span that holds a point; at the very end, the one reaching the end; else the last. */
function spanAt<T extends Span>(spans: readonly T[], fraction: number): T | undefined {
  const found =
    fraction >= 1 - EPS
      ? spans.find((span) => span.endFraction >= 1 - EPS)
      : spans.find((span) => span.startFraction - EPS <= fraction && fraction < span.endFraction - EPS);
  return found ?? spans[spans.length - 1];
}

function distinct<T>(values: readonly T[]): T[] {
  return [...new Set(values)];
}

function effectiveField<F extends SegmentField>(base: SegmentBase, segments: unknown, field: F) {
  const ranges = segmentRanges(base, segments);
  const values = distinct(ranges.map((range) => range[field]));
  return { ranges, values, effective: values.length === 1 ? values[0]! : MIXED, hasOverrides: ranges.length > 1 };
}

export function effectiveInstallStatus(base: SegmentBase, segments: unknown) {
  const { ranges, values, effective, hasOverrides } = effectiveField(base, segments, "installStatus");
  return { baseStatus: baseValues(base).installStatus, effectiveStatus: effective, statuses: values, ranges, hasOverrides };
}

export function effectivePhysicalType(base: SegmentBase, segments: unknown) {
  const { ranges, values, effective, hasOverrides } = effectiveField(base, segments, "physicalCableTypeId");
  return { baseTypeId: baseValues(base).physicalCableTypeId, effectiveTypeId: effective, typeIds: values, ranges, hasOverrides };
}

/** Install state of a cable's main run. */
export function connectionInstallStatus(connection: Connection) {
  return effectiveInstallStatus(connectionSegmentBase(connection), connection.segments);
}

/** Physical cable type of a cable's main run. */
export function connectionPhysicalType(connection: Connection) {
  return effectivePhysicalType(connectionSegmentBase(connection), connection.segments);
}

/** Install state over the main run and every branch: one value, or mixed. */
export function cableInstallStatus(connection: Connection): string {
  const base = connectionSegmentBase(connection);
  const statuses = [effectiveInstallStatus(base, connection.segments).effectiveStatus];
  for (const branch of Array.isArray(connection.toEndpoints) ? connection.toEndpoints : []) {
    if (isRecord(branch)) statuses.push(effectiveInstallStatus(base, branch.segments).effectiveStatus);
  }
  const values = distinct(statuses);
  return values.length === 1 ? values[0]! : MIXED;
}

export function valueAtFraction(base: SegmentBase, segments: unknown, fraction: number) {
  const range = spanAt(segmentRanges(base, segments), fraction)!;
  return { installStatus: range.installStatus, physicalCableTypeId: range.physicalCableTypeId };
}

function cleanOverrides(overrides: CableSegmentOverrides): CableSegmentOverrides {
  const clean: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(overrides)) if (value !== null && value !== undefined && value !== "") clean[key] = value;
  return clean;
}

function sameOverrides(a: CableSegmentOverrides, b: CableSegmentOverrides): boolean {
  const left = Object.entries(a) as [string, unknown][];
  const right = b as Record<string, unknown>;
  return left.length === Object.keys(b).length && left.every(([key, value]) => Object.hasOwn(right, key) && right[key] === value);
}

/** Drops empty override keys, empty and override-less segments; merges equal touching segments. */
function compact(segments: readonly CableSegment[]): CableSegment[] {
  const cleaned = segments
    .map((segment) => ({ ...segment, overrides: cleanOverrides(segment.overrides) }))
    .filter((segment) => segment.endFraction - segment.startFraction >= EPS && Object.keys(segment.overrides).length > 0)
    .sort((a, b) => a.startFraction - b.startFraction);
  const merged: CableSegment[] = [];
  for (const segment of cleaned) {
    const previous = merged[merged.length - 1];
    if (previous && segment.startFraction - previous.endFraction <= EPS && sameOverrides(previous.overrides, segment.overrides)) {
      merged[merged.length - 1] = { ...previous, endFraction: Math.max(previous.endFraction, segment.endFraction) };
    } else {
      merged.push(segment);
    }
  }
  return merged;
}

function settle(previous: CableSegment[], next: CableSegment[]): SegmentEditResult {
  const { valid, issues } = validateSegments(next);
  if (!valid) return { ok: false, issues, segments: previous };
  return { ok: true, issues: [], segments: normalizeSegments(next).segments };
}

function withValues(overrides: CableSegmentOverrides, values: SegmentFieldValues): CableSegmentOverrides {
  const next: Record<string, unknown> = { ...overrides };
  for (const field of SEGMENT_FIELDS) {
    if (!Object.hasOwn(values, field)) continue;
    const value = values[field];
    if (value === null || value === undefined || value === "") delete next[field];
    else next[field] = value;
  }
  return next;
}

/** Applies field values from a point of the cable to the end of the run that point is in. */
export function setFieldsFromPoint(
  base: SegmentBase,
  segments: unknown,
  fraction: number,
  fieldValues: SegmentFieldValues,
): SegmentEditResult {
  const current = normalizeSegments(segments).segments;
  const f = pointOnCable(fraction);
  const run = spanAt(walk(base, current).map((entry) => ({ ...entry.range, segment: entry.segment })), f);
  if (!run || run.endFraction - f <= EPS) {
    const message = translate("Nessuno spazio disponibile da questo punto in poi.");
    return { ok: false, issues: [{ type: "zero-length-window", message }], segments: current };
  }
  const segment = run.segment;
  let next: CableSegment[];
  if (segment) {
    const overrides = withValues(segment.overrides, fieldValues);
    const replacement =
      f > segment.startFraction + EPS
        ? [{ ...segment, endFraction: f }, { id: newSegmentId(), startFraction: f, endFraction: segment.endFraction, overrides }]
        : [{ ...segment, overrides }];
    next = current.flatMap((item) => (item === segment ? replacement : [item]));
  } else {
    const overrides = withValues({}, fieldValues);
    if (Object.keys(overrides).length === 0) return { ok: true, issues: [], segments: current };
    next = [...current, { id: newSegmentId(), startFraction: f, endFraction: run.endFraction, overrides }];
  }
  return settle(current, compact(next));
}

function fieldValueRuns(base: SegmentBase, segments: readonly CableSegment[], field: SegmentField): Span[] {
  const runs: (Span & { value: unknown })[] = [];
  for (const { range } of walk(base, segments)) {
    const previous = runs[runs.length - 1];
    if (previous && previous.value === range[field]) previous.endFraction = range.endFraction;
    else runs.push({ startFraction: range.startFraction, endFraction: range.endFraction, value: range[field] });
  }
  return runs;
}

function without(overrides: CableSegmentOverrides, field: SegmentField): CableSegmentOverrides {
  const next = { ...overrides };
  delete next[field];
  return next;
}

/** From a point onwards, to the end of the run of equal value there, the fields follow the base again. */
export function clearFieldsFromPoint(
  base: SegmentBase,
  segments: unknown,
  fraction: number,
  fields: readonly SegmentField[],
): SegmentEditResult {
  const original = normalizeSegments(segments).segments;
  const f = pointOnCable(fraction);
  let current = original;
  for (const field of fields) {
    if (!SEGMENT_FIELDS.includes(field)) continue;
    const run = spanAt(fieldValueRuns(base, current, field), f);
    if (!run || run.endFraction - f <= EPS) continue;
    const end = run.endFraction;
    current = current.flatMap((segment) => {
      if (!Object.hasOwn(segment.overrides, field)) return [segment];
      if (segment.startFraction >= f - EPS) {
        const overlap = Math.min(segment.endFraction, end) - Math.max(segment.startFraction, f);
        return overlap > EPS ? [{ ...segment, overrides: without(segment.overrides, field) }] : [segment];
      }
      if (segment.endFraction > f + EPS) {
        return [
          { ...segment, endFraction: f },
          { ...segment, id: newSegmentId(), startFraction: f, overrides: without(segment.overrides, field) },
        ];
      }
      return [segment];
    });
  }
  return settle(original, compact(current));
}

export function addSegment(segments: unknown, segment: Partial<CableSegment>): SegmentEditResult {
  const current = normalizeSegments(segments).segments;
  const item = { ...segment } as CableSegment;
  if (typeof item.id !== "string" || item.id.trim() === "") item.id = newSegmentId();
  return settle(current, [...current, item]);
}

export function updateSegment(segments: unknown, segmentId: string, patch: Partial<CableSegment>): SegmentEditResult {
  const current = normalizeSegments(segments).segments;
  const old = current.find((segment) => segment.id === segmentId);
  if (!old) return { ok: false, issues: [{ type: "not-found", segmentId }], segments: current };
  const updated: CableSegment = {
    ...old,
    startFraction: patch.startFraction ?? old.startFraction,
    endFraction: patch.endFraction ?? old.endFraction,
    overrides: { ...old.overrides, ...(isRecord(patch.overrides) ? patch.overrides : {}) },
  };
  return settle(
    current,
    current.map((segment) => (segment === old ? updated : segment)),
  );
}

export function deleteSegment(segments: unknown, segmentId: string): CableSegment[] {
  return normalizeSegments(segments).segments.filter((segment) => segment.id !== segmentId);
}

const percent = (fraction: number) => Math.round(fraction * 100);

export function segmentSummary(base: SegmentBase, segments: unknown, physicalCableTypes: readonly PhysicalCableType[]) {
  const ranges = segmentRanges(base, segments);
  const overrideRanges = ranges.filter((range) => range.source === "segment");
  if (ranges.length <= 1) return { hasOverrides: false, ranges, overrideRanges, summary: "", detail: "" };
  const baseType = baseValues(base).physicalCableTypeId;
  const describe = (range: SegmentRange) => {
    let text = `${percent(range.startFraction)}–${percent(range.endFraction)}% ${stageLabel(range.installStatus)}`;
    if (range.physicalCableTypeId !== baseType) text += ` · ${physicalCableTypeLabel(physicalCableTypes, range.physicalCableTypeId)}`;
    return text;
  };
  return {
    hasOverrides: true,
    ranges,
    overrideRanges,
    summary: overrideRanges.map(describe).join(" · "),
    detail: ranges.map(describe).join(" | "),
  };
}

export interface InstallStatusCount {
  value: string;
  label: string;
  count: number;
  title?: string;
}

/** The "Stato posa" chips: counts by the main run's effective install state. */
export function installStatusCounts(
  connections: readonly Connection[],
  physicalCableTypes: readonly PhysicalCableType[] = [],
): { counts: InstallStatusCount[]; installedCount: number; total: number } {
  let toInstall = 0;
  let installed = 0;
  const mixed: string[] = [];
  for (const connection of connections) {
    const status = connectionInstallStatus(connection).effectiveStatus;
    if (status === "da_posare") toInstall += 1;
    else if (status === "posato") installed += 1;
    else if (status === MIXED) {
      const code = typeof connection.code === "string" && connection.code !== "" ? connection.code : translate("(senza codice)");
      const { summary } = segmentSummary(connectionSegmentBase(connection), connection.segments, physicalCableTypes);
      mixed.push(`${code}: ${summary}`);
    }
  }
  const mixedCount: InstallStatusCount = { value: MIXED, label: stageLabel(MIXED), count: mixed.length };
  if (mixed.length > 0) mixedCount.title = mixed.join("\n");
  return {
    counts: [
      { value: "da_posare", label: stageLabel("da_posare"), count: toInstall },
      { value: "posato", label: stageLabel("posato"), count: installed },
      mixedCount,
    ],
    installedCount: installed,
    total: connections.length,
  };
}

// Applying an edit to a stored cable, for the reducer: null means the edit was refused.

export type SegmentEdit = (base: SegmentBase, segments: unknown) => SegmentEditResult;

export function editMainRunSegments<C extends Connection>(connection: C, edit: SegmentEdit): C | null {
  const result = edit(connectionSegmentBase(connection), connection.segments);
  return result.ok ? { ...connection, segments: result.segments } : null;
}

/** The same on one branch (by its key); a branch stored without id receives one. */
export function editBranchSegments<C extends Connection>(connection: C, key: string, edit: SegmentEdit): C | null {
  const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints : [];
  const index = branches.findIndex((branch) => isRecord(branch) && branchKey(branch) === key);
  if (index < 0) return null;
  const branch = branches[index]!;
  const result = edit(connectionSegmentBase(connection), branch.segments);
  if (!result.ok) return null;
  const toEndpoints = branches.slice();
  toEndpoints[index] = { ...branch, id: branch.id || newBranchId(), segments: result.segments };
  return { ...connection, toEndpoints };
}
