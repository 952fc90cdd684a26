// Applying a validated agent batch to a project: every check that needs the project and the
// catalogue captured with the proposal, the records made with the editor's defaults, and the step
// list the user previews. The same pure function runs at preview, at approval, inside the reducer
// and when a new project is built, so the user approves exactly what the preview showed. A bad
// batch never throws: the first failing op is the answer and nothing of the batch takes effect.
import type { Floor, PhysicalCableType, Rack, Zone } from "../model/catalogRecords";
import type { ReducerDocument } from "../model/bundle";
import { newDevice } from "../model/newDevice";
import type { Connection, Device, DeviceType } from "../model/records";
import { cableSignalType } from "../library/signalTypes";
import { newCableCode } from "../utils/cableCodes";
import { codeForNewConnection, existingCodesOf } from "../utils/cableCodeTemplates";
import { isPortUsed } from "../utils/endpoints";
import { deviceRackUnits } from "../utils/racks";
import { withoutGuestZone } from "../utils/zones";
import {
  AGENT_BATCH_LIMITS,
  batchError,
  batchText,
  type AgentBatchError,
  type AgentOp,
  type BatchIds,
  type ConnectionField,
  type Container,
  type ItemRef,
  type RefKind,
  type ValidatedBatch,
} from "./schema";
import { expectedText, idRule, integerRule, numberRule, ownValue } from "./values";

export interface CapturedType {
  name: string | null;
  ru: number | null;
  composite: boolean;
  ports: readonly { id: string; type: string | null }[];
}

export interface BatchCatalogue {
  types?: Readonly<Record<string, CapturedType>>;
  zones?: readonly Zone[];
  floors?: readonly Floor[];
  racks?: readonly Pick<Rack, "id" | "name" | "totalU">[];
  compatiblePairs?: readonly (readonly [string, string])[];
  cableTypes?: readonly PhysicalCableType[];
  limits?: { devicesMax?: number; connectionsMax?: number };
}

export const AGENT_BATCH_BASE_KEYS = [
  "devices",
  "connections",
  "rackAccessories",
  "cableCodeTemplate",
  "cableNumberingMode",
  "localCableTagEnabled",
  "codeFormat",
  "tricicloBlockSize",
] as const;

type BaseKey = (typeof AGENT_BATCH_BASE_KEYS)[number];
export type AgentProject = Pick<ReducerDocument, BaseKey>;
export type AgentBatchBase = Pick<ReducerDocument, BaseKey>;

export interface SlotStep {
  rackId: string | null;
  rackName: string | null;
  rackPosition: number | null;
  rackColumn: string;
}

export interface EndStep {
  deviceId: string;
  deviceLabel: string;
  portId: string;
  portLabel: string;
}

export type BatchStep =
  | { op: "createFloor"; name: string }
  | { op: "createZone"; name: string }
  | { op: "createRack"; name: string; totalU: number }
  | { op: "addDevice"; id: string; label: string; typeId: string; zone: string }
  | { op: "renameDevice"; id: string; from: string; to: string }
  | { op: "setDeviceZone"; id: string; label: string; from: string; to: string }
  | { op: "setRackSlot"; id: string; label: string; from: SlotStep; to: SlotStep }
  | { op: "addConnection"; id: string; code: string; signalType: string; from: EndStep; to: EndStep }
  | { op: "setConnectionFields"; id: string; code: string; fields: { name: string; from: unknown; to: unknown }[] };

export interface BatchCounts {
  devicesAdded: number;
  connectionsAdded: number;
  devicesChanged: number;
  connectionsChanged: number;
  zonesAdded: number;
  racksAdded: number;
  floorsAdded: number;
}

export type BatchEffects = Readonly<BatchCounts & { steps: readonly BatchStep[] }>;

export interface AppliedBatch {
  ok: true;
  devices: readonly Device[];
  connections: readonly Connection[];
  zones: readonly Zone[];
  floors: readonly Floor[];
  racks: readonly Pick<Rack, "id" | "name" | "totalU">[];
  effects: BatchEffects;
  touched: { devices: string[]; connections: string[]; racks: string[] };
}

/** A refusal inside one op, before it gets the op's index. */
class Stop extends Error {
  constructor(
    readonly code: string,
    readonly path: string | null,
    readonly detail?: string | number,
  ) {
    super(code);
  }
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const orNull = (value: unknown): unknown => (value === undefined || value === "" ? null : value);

/** The value an agent read of a cable field, as its `expect` must name it. */
function readConnectionValue(field: ConnectionField, value: unknown): unknown {
  if (field === "lengthMeters" || field === "slackMeters") return numberRule(value);
  return expectedText(value, field);
}

/** Rack overlap: half-width slots share units only as an exact left and right pair. */
export function racksOverlap(
  a: { position: number; height: number; column: string },
  b: { position: number; height: number; column: string },
): boolean {
  const aTop = a.position + a.height - 1;
  const bTop = b.position + b.height - 1;
  if (aTop < b.position || bTop < a.position) return false;
  const half = (column: string) => column === "left" || column === "right";
  return !(half(a.column) && half(b.column) && a.column !== b.column && a.position === b.position && a.height === b.height);
}

const columnOf = (value: unknown): string => (value === "left" || value === "right" ? value : "full");

class Run {
  devices: Device[];
  connections: Connection[];
  zones: Zone[];
  floors: Floor[];
  racks: Pick<Rack, "id" | "name" | "totalU">[];
  readonly taken = new Set<string>();
  readonly given = new Set<string>();
  readonly bound = new Map<string, { kind: RefKind; id: string }>();
  readonly counts: BatchCounts = { devicesAdded: 0, connectionsAdded: 0, devicesChanged: 0, connectionsChanged: 0, zonesAdded: 0, racksAdded: 0, floorsAdded: 0 };
  readonly steps: BatchStep[] = [];
  readonly touched = { devices: new Set<string>(), connections: new Set<string>(), racks: new Set<string>() };
  readonly rackTypes: Map<string, DeviceType>;
  readonly devicesMax: number;
  readonly connectionsMax: number;
  private devicesChanged = false;
  private connectionsChanged = false;

  constructor(
    readonly project: AgentProject,
    readonly catalogue: BatchCatalogue,
    readonly ids: BatchIds,
    readonly allowCreation: boolean,
  ) {
    this.devices = project.devices as Device[];
    this.connections = project.connections as Connection[];
    this.zones = [...(catalogue.zones ?? [])];
    this.floors = [...(catalogue.floors ?? [])];
    this.racks = [...(catalogue.racks ?? [])];
    for (const list of [this.devices, this.connections, this.zones, this.floors, this.racks]) {
      for (const record of list) if (typeof record?.id === "string") this.taken.add(record.id);
    }
    // Only types with a known height count for rack units: an unknown one leaves the height unknown.
    this.rackTypes = new Map();
    const types = catalogue.types ?? {};
    for (const id of Object.keys(types)) {
      const type = ownValue(types, id) as CapturedType | undefined;
      if (type && typeof type.ru === "number" && Number.isFinite(type.ru)) this.rackTypes.set(id, { id, ru: type.ru } as DeviceType);
    }
    this.devicesMax = catalogue.limits?.devicesMax ?? AGENT_BATCH_LIMITS.devicesMax;
    this.connectionsMax = catalogue.limits?.connectionsMax ?? AGENT_BATCH_LIMITS.connectionsMax;
  }

  type(typeId: unknown): CapturedType | null {
    if (typeof typeId !== "string") return null;
    const type = ownValue(this.catalogue.types, typeId);
    return typeof type === "object" && type !== null ? (type as CapturedType) : null;
  }

  mint(ref: string, kind: RefKind): string {
    const id = ownValue(this.ids, ref);
    if (typeof id !== "string" || this.taken.has(id) || this.given.has(id)) throw new Stop("id_collision", "ref");
    this.given.add(id);
    this.taken.add(id);
    this.bound.set(ref, { kind, id });
    return id;
  }

  resolve(ref: ItemRef, kind: RefKind): string | null {
    if ("id" in ref) return ref.id;
    const bound = this.bound.get(ref.ref);
    return bound !== undefined && bound.kind === kind ? bound.id : null;
  }

  container(value: Container, kind: RefKind): string | null | undefined {
    if (value === null) return null;
    if (typeof value === "string") return value;
    const bound = this.bound.get(value.ref);
    return bound !== undefined && bound.kind === kind ? bound.id : undefined;
  }

  device(ref: ItemRef, path: string): { index: number; device: Device } {
    const id = this.resolve(ref, "device");
    const index = id === null ? -1 : this.devices.findIndex((device) => device.id === id);
    if (index < 0) throw new Stop("device_missing", path);
    return { index, device: this.devices[index] as Device };
  }

  /** The zone a container names among the working zones; null for none. */
  zone(value: Container, path: string): Zone | null {
    const id = this.container(value, "zone");
    if (id === null) return null;
    const zone = id === undefined ? undefined : this.zones.find((candidate) => candidate.id === id);
    if (zone === undefined) throw new Stop("zone_missing", path);
    return zone;
  }

  setDevice(index: number, device: Device) {
    if (!this.devicesChanged) {
      this.devices = [...this.devices];
      this.devicesChanged = true;
    }
    this.devices[index] = device;
    this.touched.devices.add(device.id);
  }

  addDevice(device: Device) {
    if (!this.devicesChanged) {
      this.devices = [...this.devices];
      this.devicesChanged = true;
    }
    this.devices.push(device);
    this.touched.devices.add(device.id);
  }

  setConnection(index: number, connection: Connection) {
    if (!this.connectionsChanged) {
      this.connections = [...this.connections];
      this.connectionsChanged = true;
    }
    if (index < 0) this.connections.push(connection);
    else this.connections[index] = connection;
    this.touched.connections.add(connection.id);
  }

  rackName(rackId: string | null): string | null {
    if (rackId === null) return null;
    const rack = this.racks.find((candidate) => candidate.id === rackId);
    return typeof rack?.name === "string" ? rack.name : null;
  }

  ports(device: Device, path: string): readonly { id: string; type: string; label: string }[] {
    const own = ownValue(device, "customPorts");
    const list = Array.isArray(own) ? own : this.type(device.typeId)?.ports;
    if (!Array.isArray(list)) throw new Stop("type_unresolved", path);
    return list
      .filter((port): port is Record<string, unknown> => typeof port === "object" && port !== null && typeof ownValue(port, "id") === "string")
      .map((port) => ({ id: port.id as string, type: text(port.type), label: text(port.label) }));
  }
}

function requireCreation(run: Run) {
  if (!run.allowCreation) throw new Stop("op_not_allowed", null);
}

function applyOp(run: Run, op: AgentOp): void {
  switch (op.op) {
    case "createFloor": {
      requireCreation(run);
      if (run.floors.some((floor) => floor.name === op.name)) throw new Stop("floor_duplicate", "name");
      const id = run.mint(op.ref, "floor");
      run.floors = [...run.floors, { id, name: op.name, code: op.code }];
      run.counts.floorsAdded += 1;
      run.steps.push({ op: "createFloor", name: op.name });
      return;
    }
    case "createZone": {
      requireCreation(run);
      if (run.zones.some((zone) => zone.name === op.name)) throw new Stop("zone_duplicate", "name");
      if (op.floorName !== "" && !run.floors.some((floor) => floor.name === op.floorName)) throw new Stop("floor_missing", "floorName");
      const id = run.mint(op.ref, "zone");
      run.zones = [...run.zones, { id, name: op.name, floor: op.floorName, code: op.code }];
      run.counts.zonesAdded += 1;
      run.steps.push({ op: "createZone", name: op.name });
      return;
    }
    case "createRack": {
      requireCreation(run);
      if (run.racks.some((rack) => rack.name === op.name)) throw new Stop("rack_duplicate", "name");
      if (op.zoneName !== "" && !run.zones.some((zone) => zone.name === op.zoneName)) throw new Stop("zone_missing", "zoneName");
      const id = run.mint(op.ref, "rack");
      run.racks = [...run.racks, { id, name: op.name, totalU: op.totalU, zone: op.zoneName } as Pick<Rack, "id" | "name" | "totalU">];
      run.touched.racks.add(id);
      run.counts.racksAdded += 1;
      run.steps.push({ op: "createRack", name: op.name, totalU: op.totalU });
      return;
    }
    case "addDevice": {
      const type = run.type(op.typeId);
      if (type === null) throw new Stop("type_unresolved", "typeId");
      if (type.composite) throw new Stop("type_not_supported", "typeId");
      const zone = run.zone(op.zoneId, "zoneId");
      const id = run.mint(op.ref, "device");
      const typeName = typeof type.name === "string" ? type.name.trim().slice(0, AGENT_BATCH_LIMITS.labelMax) : "";
      const label = op.label ?? typeName;
      if (label === "") throw new Stop("bad_field", "label");
      run.addDevice(newDevice({ id, typeId: op.typeId, label, x: op.x, y: op.y, zone: zone?.name ?? "", zoneId: zone?.id ?? null }));
      if (run.devices.length > run.devicesMax) throw new Stop("project_limit", "devices", run.devicesMax);
      run.counts.devicesAdded += 1;
      run.steps.push({ op: "addDevice", id, label, typeId: op.typeId, zone: zone?.name ?? "" });
      return;
    }
    case "renameDevice": {
      const { index, device } = run.device(op.device, "device");
      if (op.expect !== undefined && expectedText(device.label, "label") !== orNull(op.expect.label)) throw new Stop("stale", "expect.label");
      run.setDevice(index, { ...device, label: op.label });
      run.counts.devicesChanged += 1;
      run.steps.push({ op: "renameDevice", id: device.id, from: text(device.label), to: op.label });
      return;
    }
    case "setDeviceZone": {
      const { index, device } = run.device(op.device, "device");
      if (op.expect !== undefined && idRule(device.zoneId) !== op.expect.zoneId) throw new Stop("stale", "expect.zoneId");
      const zone = run.zone(op.zoneId, "zoneId");
      const moved: Device = { ...device, zone: zone?.name ?? "", zoneId: zone?.id ?? null };
      run.setDevice(index, zone === null ? moved : withoutGuestZone(moved, zone.id));
      run.counts.devicesChanged += 1;
      run.steps.push({ op: "setDeviceZone", id: device.id, label: text(device.label), from: text(device.zone), to: zone?.name ?? "" });
      return;
    }
    case "setRackSlot": {
      const { index, device } = run.device(op.device, "device");
      if (op.expect !== undefined && (idRule(device.rackId) !== op.expect.rackId || integerRule(device.rackPosition) !== op.expect.rackPosition)) {
        throw new Stop("stale", "expect");
      }
      const from: SlotStep = {
        rackId: typeof device.rackId === "string" ? device.rackId : null,
        rackName: run.rackName(typeof device.rackId === "string" ? device.rackId : null),
        rackPosition: typeof device.rackPosition === "number" ? device.rackPosition : null,
        rackColumn: columnOf(device.rackColumn),
      };
      const rackId = run.container(op.rackId, "rack");
      let next: Device;
      if (rackId === null) {
        next = { ...device, rackId: null, rackPosition: null, rackColumn: "full", containerId: null };
      } else {
        const rack = rackId === undefined ? undefined : run.racks.find((candidate) => candidate.id === rackId);
        if (rack === undefined) throw new Stop("rack_missing", "rackId");
        const units = deviceRackUnits(device, run.rackTypes);
        if (!units.known) throw new Stop("type_unresolved", "device");
        if (units.ru === 0) throw new Stop("not_mountable", "device");
        const position = op.rackPosition as number;
        if (!Number.isInteger(rack.totalU) || position + units.ru - 1 > rack.totalU) throw new Stop("rack_out_of_bounds", "rackPosition");
        const slot = { position, height: units.ru, column: op.rackColumn };
        for (const other of run.devices) {
          if (other.id === device.id || other.rackId !== rack.id || other.containerId) continue;
          const height = deviceRackUnits(other, run.rackTypes);
          if (!height.known || (height.ru > 0 && !Number.isInteger(other.rackPosition))) throw new Stop("rack_occupant_unknown", "rackId");
          if (height.ru === 0) continue;
          if (racksOverlap(slot, { position: other.rackPosition as number, height: height.ru, column: columnOf(other.rackColumn) })) {
            throw new Stop("rack_occupied", "rackPosition");
          }
        }
        for (const accessory of run.project.rackAccessories ?? []) {
          if (accessory.rackId !== rack.id) continue;
          const height = typeof accessory.ru === "number" && Number.isFinite(accessory.ru) ? Math.max(0, accessory.ru) : null;
          if (height === null || (height > 0 && !Number.isInteger(accessory.rackPosition))) throw new Stop("rack_occupant_unknown", "rackId");
          if (height === 0) continue;
          if (racksOverlap(slot, { position: accessory.rackPosition as number, height, column: columnOf(accessory.rackColumn) })) {
            throw new Stop("rack_occupied", "rackPosition");
          }
        }
        next = { ...device, rackId: rack.id, rackPosition: position, rackColumn: op.rackColumn, containerId: null };
        run.touched.racks.add(rack.id);
      }
      run.setDevice(index, next);
      run.counts.devicesChanged += 1;
      run.steps.push({
        op: "setRackSlot",
        id: device.id,
        label: text(device.label),
        from,
        to: { rackId: next.rackId ?? null, rackName: run.rackName(next.rackId ?? null), rackPosition: next.rackPosition ?? null, rackColumn: columnOf(next.rackColumn) },
      });
      return;
    }
    case "addConnection": {
      const ends = (["from", "to"] as const).map((side) => {
        const { device } = run.device(op[side].device, `${side}.device`);
        const port = run.ports(device, `${side}.device`).find((candidate) => candidate.id === op[side].port);
        if (port === undefined) throw new Stop("port_missing", `${side}.port`);
        return { device, port };
      });
      const [from, to] = ends as [(typeof ends)[0], (typeof ends)[0]];
      if (from.device.id === to.device.id && from.port.id === to.port.id) throw new Stop("same_port", null);
      if (isPortUsed(run.connections, from.device.id, from.port.id)) throw new Stop("port_occupied", "from.port");
      if (isPortUsed(run.connections, to.device.id, to.port.id)) throw new Stop("port_occupied", "to.port");
      const a = from.port.type;
      const b = to.port.type;
      const pairs = run.catalogue.compatiblePairs ?? [];
      const compatible = a === b || a === "any" || b === "any" || pairs.some((pair) => (pair[0] === a && pair[1] === b) || (pair[0] === b && pair[1] === a));
      if (!compatible) throw new Stop("port_incompatible", null);
      const id = run.mint(op.ref, "connection");
      const cable: Connection = {
        id,
        fromDeviceId: from.device.id,
        fromPortId: from.port.id,
        toDeviceId: to.device.id,
        toPortId: to.port.id,
        type: cableSignalType(a, b),
        code: "",
        manualPoints: null,
        layoutRoute: null,
        locked: false,
        physicalCableTypeId: null,
      };
      const project = run.project;
      if (project.cableCodeTemplate !== null && project.cableCodeTemplate !== undefined) {
        const coded = codeForNewConnection({
          template: project.cableCodeTemplate,
          connection: cable,
          existingCodes: existingCodesOf(run.connections),
          devices: run.devices,
          zonesCatalog: run.zones,
          cableTypes: run.catalogue.cableTypes ?? [],
        });
        if (!coded.ok) throw new Stop("code_unavailable", null, coded.reason);
        cable.code = coded.code;
      } else {
        cable.code = newCableCode(
          {
            devices: run.devices,
            zoneFilter: null,
            cableNumberingMode: project.cableNumberingMode,
            localCableTagEnabled: project.localCableTagEnabled,
            codeFormat: project.codeFormat,
            tricicloBlockSize: project.tricicloBlockSize,
          },
          run.connections,
          { fromDeviceId: from.device.id, toDeviceId: to.device.id },
          { zones: run.zones, floors: run.floors },
        );
      }
      run.setConnection(-1, cable);
      if (run.connections.length > run.connectionsMax) throw new Stop("project_limit", "connections", run.connectionsMax);
      run.counts.connectionsAdded += 1;
      const endStep = (end: typeof from): EndStep => ({ deviceId: end.device.id, deviceLabel: text(end.device.label), portId: end.port.id, portLabel: end.port.label });
      run.steps.push({ op: "addConnection", id, code: cable.code, signalType: cable.type, from: endStep(from), to: endStep(to) });
      return;
    }
    case "setConnectionFields": {
      const id = run.resolve(op.connection, "connection");
      const index = id === null ? -1 : run.connections.findIndex((cable) => cable.id === id);
      if (index < 0) throw new Stop("connection_missing", "connection");
      const cable = run.connections[index] as Connection;
      for (const [name, expected] of Object.entries(op.expect ?? {})) {
        if (readConnectionValue(name as ConnectionField, ownValue(cable, name)) !== orNull(expected)) throw new Stop("stale", `expect.${name}`);
      }
      const fields = Object.entries(op.fields).map(([name, value]) => ({ name, from: orNull(ownValue(cable, name)) ?? null, to: value }));
      run.setConnection(index, { ...cable, ...op.fields });
      run.counts.connectionsChanged += 1;
      run.steps.push({ op: "setConnectionFields", id: cable.id, code: text(cable.code), fields });
      return;
    }
    default:
      throw new Stop("unknown_op", null);
  }
}

/** The batch applied to the project, or the first failing op's error. Never throws for a bad batch. */
export function applyAgentOps(
  project: AgentProject,
  catalogue: BatchCatalogue,
  batch: ValidatedBatch,
  ids: BatchIds,
  options: { allowCreation?: boolean } = {},
): AppliedBatch | AgentBatchError {
  const run = new Run(project, catalogue ?? {}, ids ?? {}, options.allowCreation === true);
  const ops = batch.ops;
  for (let index = 0; index < ops.length; index += 1) {
    try {
      applyOp(run, ops[index] as AgentOp);
    } catch (stop) {
      if (stop instanceof Stop) return batchError(stop.code, index, stop.path, stop.detail);
      // A malformed op from storage or an action counts as an unknown one.
      if (stop instanceof TypeError) return batchError("unknown_op", index, null);
      throw stop;
    }
  }
  return {
    ok: true,
    devices: run.devices,
    connections: run.connections,
    zones: run.zones,
    floors: run.floors,
    racks: run.racks,
    effects: Object.freeze({ ...run.counts, steps: Object.freeze(run.steps) }),
    touched: { devices: [...run.touched.devices], connections: [...run.touched.connections], racks: [...run.touched.racks] },
  };
}

/** The bundle of a new project made of the batch, with the effects its preview shows. */
export function buildAgentProjectBundle<B extends AgentProject & { titleBlock?: unknown }>(
  emptyBundle: B,
  name: unknown,
  catalogue: BatchCatalogue,
  batch: ValidatedBatch,
  ids: BatchIds,
): { ok: true; bundle: B; effects: BatchEffects } | AgentBatchError {
  const projectName = batchText(name, { max: AGENT_BATCH_LIMITS.labelMax });
  if (projectName === null) return batchError("bad_field", null, "name");
  const start: B = { ...emptyBundle, devices: [], connections: [], rackAccessories: [] };
  const applied = applyAgentOps(
    start,
    { types: catalogue.types, compatiblePairs: catalogue.compatiblePairs, cableTypes: catalogue.cableTypes, limits: catalogue.limits, zones: [], floors: [], racks: [] },
    batch,
    ids,
    { allowCreation: true },
  );
  if (!applied.ok) return applied;
  const titleBlock = typeof start.titleBlock === "object" && start.titleBlock !== null ? start.titleBlock : {};
  const bundle = {
    ...start,
    devices: applied.devices,
    connections: applied.connections,
    zones: applied.zones,
    floors: applied.floors,
    racks: applied.racks,
    titleBlock: { ...titleBlock, projectName },
  } as B;
  return { ok: true, bundle, effects: applied.effects };
}

/** The base keys of a state, the same values (not copies). */
export function agentBatchBase(state: AgentProject): AgentBatchBase {
  const base: Record<string, unknown> = {};
  for (const key of AGENT_BATCH_BASE_KEYS) base[key] = state[key];
  return base as unknown as AgentBatchBase;
}

/** Every base key holds the identical value: the project has not moved since the preview. */
export function sameAgentBatchBase(state: AgentProject, base: unknown): boolean {
  if (typeof base !== "object" || base === null) return false;
  return AGENT_BATCH_BASE_KEYS.every((key) => Object.hasOwn(base, key) && (base as Record<string, unknown>)[key] === state[key]);
}

/** The reducer's agent batch: the state with the batch's devices and cables, or the same state. */
export function reduceAgentBatch<S extends AgentProject>(state: S, action: { batch?: unknown; ids?: unknown; catalogue?: unknown; base?: unknown }): S {
  if (!sameAgentBatchBase(state, action.base)) return state;
  const batch = action.batch;
  if (typeof batch !== "object" || batch === null || !Array.isArray((batch as { ops?: unknown }).ops)) return state;
  const applied = applyAgentOps(state, (action.catalogue ?? {}), batch as ValidatedBatch, (action.ids ?? {}) as BatchIds);
  if (!applied.ok) return state;
  return { ...state, devices: applied.devices, connections: applied.connections };
}
