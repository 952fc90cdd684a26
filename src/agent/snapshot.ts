// What an agent sees of a project: eight kinds of plain records projected from the saved document
// through an allow-list. Only the fields named here leave the page; a field is read only as an own
// data property, each value passes a strict rule or becomes null, texts are cleaned and cut, lists
// are bounded. Nothing else of the project (people, network data, coordinates) reaches an agent.
import type { AgentLimits } from "./limits";
import { HostError } from "./hostError";
import { booleanRule, cleanText, idRule, integerRule, numberRule, ownValue } from "../agentBatch/values";

export { cleanText, ownValue };

type Plain = { [key: string]: unknown };

const isPlainRecord = (value: unknown): value is Plain => typeof value === "object" && value !== null && !Array.isArray(value);

function ownArray(target: unknown, key: string): unknown[] | null {
  const value = ownValue(target, key);
  return Array.isArray(value) ? value : null;
}

// ---- value rules ---------------------------------------------------------------------------

function oneOf<const T extends string>(values: readonly T[]): (value: unknown) => T | null {
  const allowed = new Set<string>(values);
  return (value) => (typeof value === "string" && allowed.has(value) ? (value as T) : null);
}

const textRule = (max: number, multiline = false) => (value: unknown): string | null =>
  typeof value === "string" ? cleanText(value, max, multiline) : null;

export const text200 = textRule(200);
export const text64 = textRule(64);
export const text32 = textRule(32);
export const text1000 = textRule(1000, true);

// ---- bounded lists ---------------------------------------------------------------------------

export interface List<T> {
  readonly items: readonly T[];
  /** Elements were left unexamined. */
  readonly truncated: boolean;
  /** Elements examined and rejected (holes, accessors, failing records). */
  readonly omitted: number;
}

export function boundedList<T>(value: unknown, max: number, scanCap: number, project: (element: unknown) => T | null, keep?: (item: T) => void): List<T> {
  const items: T[] = [];
  let omitted = 0;
  if (!Array.isArray(value)) return Object.freeze({ items: Object.freeze(items), truncated: false, omitted });
  let index = 0;
  while (index < value.length && index < scanCap && items.length < max) {
    const descriptor = Object.getOwnPropertyDescriptor(value, index);
    index += 1;
    const item = descriptor && "value" in descriptor ? project(descriptor.value) : null;
    if (item === null) {
      omitted += 1;
      continue;
    }
    keep?.(item);
    items.push(item);
  }
  return Object.freeze({ items: Object.freeze(items), truncated: index < value.length, omitted });
}

const emptyList = <T>(): List<T> => Object.freeze({ items: Object.freeze([] as T[]), truncated: false, omitted: 0 });

// ---- records ---------------------------------------------------------------------------------

export interface PortRecord {
  readonly id: string;
  readonly label: string | null;
  readonly signalType: string | null;
  readonly side: "top" | "right" | "bottom" | "left" | null;
}

export interface TypeRecord {
  readonly name: string | null;
  readonly manufacturer: string | null;
  readonly model: string | null;
  readonly partNumber: string | null;
  readonly description: string | null;
  readonly ports: List<PortRecord>;
}

export interface TypeCapture {
  resolve(typeId: unknown): TypeRecord | null;
}

const PORT_MAX = 512;
const sideRule = oneOf(["top", "right", "bottom", "left"]);
const columnRule = oneOf(["full", "left", "right"]);

function portRecord(value: unknown): PortRecord | null {
  if (!isPlainRecord(value)) return null;
  const id = idRule(ownValue(value, "id"));
  if (id === null) return null;
  return Object.freeze({
    id,
    label: text200(ownValue(value, "label")),
    signalType: text64(ownValue(value, "type")),
    side: sideRule(ownValue(value, "side")),
  });
}

const portList = (value: unknown, limits: AgentLimits) => boundedList(value, PORT_MAX, limits.scanCap, portRecord);

export function createTypeCapture(options: {
  liveLookup: (typeId: string) => unknown;
  fallbacks: unknown;
  limits: AgentLimits;
}): TypeCapture {
  const { liveLookup, limits } = options;
  const cache = new Map<string, TypeRecord | null>();
  let fallbackMap: Map<string, Plain> | null = null;

  // Built only when a type misses the live library; the first record of each id wins.
  function fallback(id: string): Plain | null {
    if (fallbackMap === null) {
      const map = new Map<string, Plain>();
      boundedList(options.fallbacks, limits.listCap, limits.scanCap, (element) => {
        if (!isPlainRecord(element)) return null;
        const typeId = idRule(ownValue(element, "id"));
        if (typeId === null) return null;
        if (!map.has(typeId)) map.set(typeId, element);
        return element;
      });
      fallbackMap = map;
    }
    return fallbackMap.get(id) ?? null;
  }

  function capture(type: Plain): TypeRecord {
    return Object.freeze({
      name: text200(ownValue(type, "name")),
      manufacturer: text200(ownValue(type, "manufacturer")),
      model: text200(ownValue(type, "model")),
      partNumber: text64(ownValue(type, "partNumber")),
      description: text1000(ownValue(type, "description")),
      ports: portList(ownValue(type, "ports"), limits),
    });
  }

  return {
    resolve(typeId) {
      const id = idRule(typeId);
      if (id === null) return null;
      if (cache.has(id)) return cache.get(id) ?? null;
      let live: unknown = null;
      try {
        live = liveLookup(id);
      } catch {
        live = null;
      }
      const source = isPlainRecord(live) ? live : fallback(id);
      const record = source === null ? null : capture(source);
      cache.set(id, record);
      return record;
    },
  };
}

interface ProjectionContext {
  capture: TypeCapture;
  limits: AgentLimits;
}

const commissioningRule = oneOf(["planned", "installed", "connected", "configured", "tested", "passed", "issue"]);

/** A custom field overrides the type's when it is present and not null; projected by the type's rule. */
function productField(device: Plain, customKey: string, rule: (value: unknown) => string | null, typeValue: string | null): string | null {
  const custom = ownValue(device, customKey);
  return custom === undefined || custom === null ? typeValue : rule(custom);
}

function deviceRecord(value: unknown, { capture, limits }: ProjectionContext) {
  if (!isPlainRecord(value)) return null;
  const id = idRule(ownValue(value, "id"));
  if (id === null) return null;
  const typeId = idRule(ownValue(value, "typeId"));
  const type = typeId === null ? null : capture.resolve(typeId);
  const onSchematic = ownValue(value, "onSchematic");
  const customPorts = ownArray(value, "customPorts");
  return {
    id,
    typeId,
    label: text200(ownValue(value, "label")),
    uniqueCode: text64(ownValue(value, "uniqueCode")),
    zoneId: idRule(ownValue(value, "zoneId")),
    zone: text200(ownValue(value, "zone")),
    rack: {
      rackId: idRule(ownValue(value, "rackId")),
      position: integerRule(ownValue(value, "rackPosition")),
      column: columnRule(ownValue(value, "rackColumn")),
    },
    onSchematic: onSchematic === undefined ? true : booleanRule(onSchematic),
    commissioningStatus: commissioningRule(ownValue(value, "commissioningStatus")),
    kit: {
      kitInstanceId: idRule(ownValue(value, "kitInstanceId")),
      role: text64(ownValue(value, "kitRole")),
    },
    product: type
      ? {
          name: type.name,
          manufacturer: productField(value, "customManufacturer", text200, type.manufacturer),
          model: productField(value, "customModel", text200, type.model),
          partNumber: productField(value, "customPartNumber", text64, type.partNumber),
          description: productField(value, "customDescription", text1000, type.description),
        }
      : { name: null, manufacturer: null, model: null, partNumber: null, description: null },
    ports: type ? (customPorts ? portList(customPorts, limits) : type.ports) : emptyList<PortRecord>(),
  };
}

const installRule = oneOf(["da_posare", "posato"]);
const terminationRule = oneOf(["da_terminare", "terminato"]);
const labelRule = oneOf(["da_etichettare", "etichettato"]);
const testRule = oneOf(["da_testare", "pass", "fail"]);
const verifyRule = oneOf(["verificato"]);
const resultRule = oneOf(["pass", "fail", "not_tested"]);

function endpointRecord(value: unknown) {
  if (!isPlainRecord(value)) return null;
  const deviceId = idRule(ownValue(value, "deviceId"));
  if (deviceId === null) return null;
  return { deviceId, portId: idRule(ownValue(value, "portId")) };
}

/** The result of the latest test record; among equal times the later one in the list wins. */
function lastRecordResult(records: unknown[] | null, countCap: number): string | null {
  if (records === null || records.length === 0 || records.length > countCap) return null;
  let best: Plain | null = null;
  let bestAt = "";
  for (let i = 0; i < records.length; i += 1) {
    const record = ownValue(records, i);
    if (!isPlainRecord(record)) continue;
    const at = ownValue(record, "testedAt");
    const testedAt = typeof at === "string" ? at : "";
    if (best === null || testedAt.localeCompare(bestAt) >= 0) {
      best = record;
      bestAt = testedAt;
    }
  }
  return best === null ? null : resultRule(ownValue(best, "result"));
}

function cableRecord(value: unknown, { limits }: ProjectionContext) {
  if (!isPlainRecord(value)) return null;
  const id = idRule(ownValue(value, "id"));
  if (id === null) return null;
  const segments = ownArray(value, "segments");
  const testRecords = ownArray(value, "testRecords");
  const count = (list: unknown[] | null) => (list === null ? null : Math.min(list.length, limits.countCap));
  return {
    id,
    code: text64(ownValue(value, "code")),
    signalType: text64(ownValue(value, "type")),
    from: {
      deviceId: idRule(ownValue(value, "fromDeviceId")),
      portId: idRule(ownValue(value, "fromPortId")),
      zoneId: idRule(ownValue(value, "fromZoneId")),
    },
    to: {
      deviceId: idRule(ownValue(value, "toDeviceId")),
      portId: idRule(ownValue(value, "toPortId")),
      zoneId: idRule(ownValue(value, "toZoneId")),
    },
    toEndpoints: boundedList(ownValue(value, "toEndpoints"), 64, limits.scanCap, endpointRecord),
    spare: booleanRule(ownValue(value, "spare")),
    locked: booleanRule(ownValue(value, "locked")),
    lengthMeters: numberRule(ownValue(value, "lengthMeters")),
    slackMeters: numberRule(ownValue(value, "slackMeters")),
    physicalCableTypeId: idRule(ownValue(value, "physicalCableTypeId")),
    route: text200(ownValue(value, "route")),
    notes: text1000(ownValue(value, "notes")),
    revision: text64(ownValue(value, "revision")),
    installStatus: installRule(ownValue(value, "installStatus")),
    terminationStatus: terminationRule(ownValue(value, "terminationStatus")),
    labelStatus: labelRule(ownValue(value, "labelStatus")),
    testStatus: testRule(ownValue(value, "testStatus")),
    verifyStatus: verifyRule(ownValue(value, "verifyStatus")),
    segmentCount: count(segments),
    testRecordCount: count(testRecords),
    lastRecordResult: lastRecordResult(testRecords, limits.countCap),
  };
}

function zoneRecord(value: unknown) {
  if (!isPlainRecord(value)) return null;
  const id = idRule(ownValue(value, "id"));
  if (id === null) return null;
  return {
    id,
    name: text200(ownValue(value, "name")),
    floor: text200(ownValue(value, "floor")),
    code: text64(ownValue(value, "code")),
    cablePrefix: text64(ownValue(value, "cablePrefix")),
    cableStartNumber: integerRule(ownValue(value, "cableStartNumber")),
  };
}

function rackRecord(value: unknown) {
  if (!isPlainRecord(value)) return null;
  const id = idRule(ownValue(value, "id"));
  if (id === null) return null;
  return {
    id,
    name: text200(ownValue(value, "name")),
    zone: text200(ownValue(value, "zone")),
    totalU: integerRule(ownValue(value, "totalU")),
    outletsPerStrip: integerRule(ownValue(value, "outletsPerStrip")),
  };
}

function floorRecord(value: unknown) {
  if (!isPlainRecord(value)) return null;
  const id = idRule(ownValue(value, "id"));
  if (id === null) return null;
  return { id, name: text200(ownValue(value, "name")), code: text64(ownValue(value, "code")) };
}

function rackAccessoryRecord(value: unknown) {
  if (!isPlainRecord(value)) return null;
  const id = idRule(ownValue(value, "id"));
  if (id === null) return null;
  return {
    id,
    typeId: idRule(ownValue(value, "typeId")),
    rackId: idRule(ownValue(value, "rackId")),
    position: integerRule(ownValue(value, "rackPosition")),
    column: columnRule(ownValue(value, "rackColumn")),
    ru: integerRule(ownValue(value, "ru")),
    label: text200(ownValue(value, "label")),
    outletCount: integerRule(ownValue(value, "outletCount")),
  };
}

function componentRecord(value: unknown) {
  if (!isPlainRecord(value)) return null;
  return { role: text64(ownValue(value, "role")), deviceId: idRule(ownValue(value, "deviceId")) };
}

function kitInstanceRecord(value: unknown, { limits }: ProjectionContext) {
  if (!isPlainRecord(value)) return null;
  const id = idRule(ownValue(value, "id"));
  if (id === null) return null;
  return {
    id,
    productTypeId: idRule(ownValue(value, "productTypeId")),
    components: boundedList(ownValue(value, "components"), 64, limits.scanCap, componentRecord),
  };
}

const orientationRule = oneOf(["portrait", "landscape"]);

function printAreaRecord(value: unknown, { limits }: ProjectionContext) {
  if (!isPlainRecord(value)) return null;
  const id = idRule(ownValue(value, "id"));
  if (id === null) return null;
  return {
    id,
    name: text200(ownValue(value, "name")),
    paper: text32(ownValue(value, "paper")),
    orientation: orientationRule(ownValue(value, "orientation")),
    deviceIds: boundedList(ownValue(value, "deviceIds"), 5_000, limits.scanCap, idRule),
  };
}

export type DeviceRecord = NonNullable<ReturnType<typeof deviceRecord>>;
export type CableRecord = NonNullable<ReturnType<typeof cableRecord>>;
export type ZoneRecord = NonNullable<ReturnType<typeof zoneRecord>>;
export type RackRecord = NonNullable<ReturnType<typeof rackRecord>>;
export type FloorRecord = NonNullable<ReturnType<typeof floorRecord>>;
export type RackAccessoryRecord = NonNullable<ReturnType<typeof rackAccessoryRecord>>;
export type KitInstanceRecord = NonNullable<ReturnType<typeof kitInstanceRecord>>;
export type PrintAreaRecord = NonNullable<ReturnType<typeof printAreaRecord>>;

export interface AgentRecords {
  devices: DeviceRecord;
  cables: CableRecord;
  zones: ZoneRecord;
  racks: RackRecord;
  floors: FloorRecord;
  rackAccessories: RackAccessoryRecord;
  kitInstances: KitInstanceRecord;
  printAreas: PrintAreaRecord;
}

export type DtoKind = keyof AgentRecords;

export const DTO_KINDS: readonly DtoKind[] = Object.freeze([
  "devices",
  "cables",
  "zones",
  "racks",
  "floors",
  "rackAccessories",
  "kitInstances",
  "printAreas",
]);

export interface DtoEntry<K extends DtoKind> {
  readonly bundleKey: string;
  readonly project: (value: unknown, context: ProjectionContext) => AgentRecords[K] | null;
  /** The fields the host's search looks in, dotted for nested ones. */
  readonly fields: readonly string[];
}

export const DTO_TABLE: { readonly [K in DtoKind]: DtoEntry<K> } = Object.freeze({
  devices: Object.freeze({
    bundleKey: "devices",
    project: deviceRecord,
    fields: Object.freeze(["id", "label", "uniqueCode", "zone", "product.name", "product.manufacturer", "product.model", "product.partNumber"]),
  }),
  cables: Object.freeze({ bundleKey: "connections", project: cableRecord, fields: Object.freeze(["id", "code", "signalType", "route", "notes", "revision"]) }),
  zones: Object.freeze({ bundleKey: "zones", project: zoneRecord, fields: Object.freeze(["id", "name", "floor", "code"]) }),
  racks: Object.freeze({ bundleKey: "racks", project: rackRecord, fields: Object.freeze(["id", "name", "zone"]) }),
  floors: Object.freeze({ bundleKey: "floors", project: floorRecord, fields: Object.freeze(["id", "name", "code"]) }),
  rackAccessories: Object.freeze({ bundleKey: "rackAccessories", project: rackAccessoryRecord, fields: Object.freeze(["id", "typeId", "label"]) }),
  kitInstances: Object.freeze({ bundleKey: "kitInstances", project: kitInstanceRecord, fields: Object.freeze(["id", "productTypeId"]) }),
  printAreas: Object.freeze({ bundleKey: "captureWindows", project: printAreaRecord, fields: Object.freeze(["id", "name"]) }),
});

// ---- project references ----------------------------------------------------------------------

export type ProjectSource = "open" | "local" | "cloud";
const sourceRule = oneOf<ProjectSource>(["open", "local", "cloud"]);

export interface ProjectRef {
  readonly ref: string | null;
  readonly name: string | null;
  readonly source: ProjectSource | null;
  readonly available: boolean;
}

/** An entry of an execute's project list as agents see it. */
export function normalizeProjectRef(value: unknown): ProjectRef {
  const available = ownValue(value, "available") === true;
  return Object.freeze({
    ref: idRule(ownValue(value, "ref")),
    name: available ? text200(ownValue(value, "name")) : null,
    source: available ? sourceRule(ownValue(value, "source")) : null,
    available,
  });
}

// ---- snapshot --------------------------------------------------------------------------------

export type Counts = { readonly [K in DtoKind]: number };

export interface OpenProjectState {
  readonly unsavedChanges: boolean | null;
  readonly cloudDirty: boolean | null;
  readonly lastSyncError: boolean | null;
  readonly baseCloudRevision: number | null;
  readonly observedCloudRevision: number | null;
}

export interface ProjectSummary {
  readonly counts: Counts;
  readonly cloudRevision: number | null;
  readonly asOf: string | null;
  /** Only for the open project. */
  readonly state: OpenProjectState | null;
  readonly omitted: Counts;
}

export interface SnapshotList<T> extends List<T> {
  readonly byId: ReadonlyMap<string, T>;
}

export interface ProjectSnapshot {
  readonly source: ProjectSource;
  readonly summary: ProjectSummary;
  readonly lists: { readonly [K in DtoKind]: SnapshotList<AgentRecords[K]> };
  /** UTF-8 size of the projected records' JSON. */
  readonly bytes: number;
}

export interface SnapshotInput {
  bundle: unknown;
  source: ProjectSource;
  cloudRevision?: unknown;
  asOf?: unknown;
  state?: unknown;
}

export interface SnapshotOptions {
  limits: AgentLimits;
  liveLookup: (typeId: string) => unknown;
  /** Told the size of each projected record; may throw to stop the projection. */
  onBytes?: (bytes: number) => void;
}

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;

/** UTF-8 length of a text, a lone surrogate counted as its replacement character. */
export function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (isHighSurrogate(unit) && i + 1 < text.length && text.charCodeAt(i + 1) >= 0xdc00 && text.charCodeAt(i + 1) <= 0xdfff) {
      bytes += 4;
      i += 1;
    } else bytes += 3;
  }
  return bytes;
}

function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value;
}

/** Milliseconds or a date text as ISO 8601, else null. */
function isoTime(value: unknown): string | null {
  const time = typeof value === "number" ? value : typeof value === "string" ? Date.parse(value) : Number.NaN;
  if (!Number.isFinite(time)) return null;
  try {
    return new Date(time).toISOString();
  } catch {
    return null;
  }
}

const revisionRule = (value: unknown): number | null => (Number.isSafeInteger(value) ? (value as number) : null);

function openState(value: unknown, observed: unknown): OpenProjectState {
  return Object.freeze({
    unsavedChanges: booleanRule(ownValue(value, "unsavedChanges")),
    cloudDirty: booleanRule(ownValue(value, "cloudDirty")),
    lastSyncError: booleanRule(ownValue(value, "lastSyncError")),
    baseCloudRevision: revisionRule(ownValue(value, "baseCloudRevision")),
    observedCloudRevision: revisionRule(observed),
  });
}

export function buildProjectSnapshot(input: SnapshotInput, options: SnapshotOptions): ProjectSnapshot {
  const { limits } = options;
  const bundle = input.bundle;
  const capture = createTypeCapture({ liveLookup: options.liveLookup, fallbacks: ownValue(bundle, "deviceTypeFallbacks"), limits });
  const context: ProjectionContext = { capture, limits };
  let total = 0;
  const measure = (record: object) => {
    const size = utf8Length(JSON.stringify(record));
    total += size;
    if (total > limits.snapshotBytes) throw new HostError("too_large");
    options.onBytes?.(size);
  };

  const lists: Record<string, SnapshotList<unknown>> = {};
  const counts: Record<string, number> = {};
  const omitted: Record<string, number> = {};
  for (const kind of DTO_KINDS) {
    const entry = DTO_TABLE[kind] as DtoEntry<DtoKind>;
    const list = boundedList(
      ownValue(bundle, entry.bundleKey),
      limits.listCap,
      limits.scanCap,
      (element) => entry.project(element, context),
      (record) => {
        deepFreeze(record);
        measure(record);
      },
    );
    const byId = new Map<string, unknown>();
    for (const record of list.items) {
      if (!byId.has(record.id)) byId.set(record.id, record);
    }
    lists[kind] = Object.freeze({ ...list, byId });
    counts[kind] = list.items.length;
    omitted[kind] = list.omitted;
  }

  const state = input.source === "open" ? openState(input.state, ownValue(input.state, "observedCloudRevision")) : null;
  const summary: ProjectSummary = Object.freeze({
    counts: Object.freeze(counts) as Counts,
    cloudRevision: revisionRule(input.cloudRevision),
    asOf: isoTime(input.asOf),
    state,
    omitted: Object.freeze(omitted) as Counts,
  });
  return Object.freeze({
    source: input.source,
    summary,
    lists: Object.freeze(lists) as unknown as ProjectSnapshot["lists"],
    bytes: total,
  });
}
