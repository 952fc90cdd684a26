// The closed format of an agent's change batch and its validator: untrusted input becomes a
// normalised batch or the first precise error. Unknown operations and keys are refused, the agent
// never chooses an id, changes to existing records carry what the agent read (`expect`), and
// records made earlier in the batch are named by symbolic refs. Nothing here looks at a project.
import { ownValue } from "./values";

export const AGENT_BATCH_LIMITS = Object.freeze({
  opsMax: 200,
  /** Characters (UTF-16 units) of the batch's JSON text. */
  batchBytesMax: 65_536,
  labelMax: 120,
  textMax: 2_000,
  shortMax: 40,
  coordMax: 100_000,
  rackUMax: 60,
  devicesMax: 5_000,
  connectionsMax: 10_000,
});

// What an agent can read of a record (cut lengths and the number range of the projection) bounds
// what its `expect` may hold; tighter bounds would make long stored values impossible to match.
const EXPECT_TEXT = { label: 200, route: 200, notes: 1_000, revision: 64 } as const;
const READ_NUMBER_MAX = 1_000_000_000;

const ID = /^[A-Za-z0-9_.:-]{1,128}$/;
const REF = /^[A-Za-z][A-Za-z0-9_]{0,31}$/;

export const isBatchId = (value: unknown): value is string => typeof value === "string" && ID.test(value);
export const isBatchRef = (value: unknown): value is string => typeof value === "string" && REF.test(value);

export type RefKind = "device" | "connection" | "floor" | "zone" | "rack";

export type ItemRef = { ref: string } | { id: string };
/** A zone or rack: none, an existing id, or a ref declared earlier in the batch. */
export type Container = null | string | { ref: string };

export interface PortEnd {
  device: ItemRef;
  port: string;
}

export type ConnectionField = "lengthMeters" | "slackMeters" | "route" | "notes" | "revision";
export type ConnectionFieldValues = Partial<Record<ConnectionField, string | number | null>>;

export type AgentOp =
  | { op: "addDevice"; ref: string; typeId: string; label?: string; x: number; y: number; zoneId: Container }
  | { op: "renameDevice"; device: ItemRef; label: string; expect?: { label: string } }
  | { op: "setDeviceZone"; device: ItemRef; zoneId: Container; expect?: { zoneId: string | null } }
  | {
      op: "setRackSlot";
      device: ItemRef;
      rackId: Container;
      rackPosition: number | null;
      rackColumn: "full" | "left" | "right";
      expect?: { rackId: string | null; rackPosition: number | null };
    }
  | { op: "addConnection"; ref: string; from: PortEnd; to: PortEnd }
  | { op: "setConnectionFields"; connection: ItemRef; fields: ConnectionFieldValues; expect?: ConnectionFieldValues }
  | { op: "createFloor"; ref: string; name: string; code: string }
  | { op: "createZone"; ref: string; name: string; floorName: string; code: string }
  | { op: "createRack"; ref: string; name: string; totalU: number; zoneName: string };

export type AgentOpName = AgentOp["op"];

export interface ValidatedBatch {
  ops: AgentOp[];
  /** Each declared ref and its kind, in declaration order. */
  refs: Record<string, RefKind>;
}

export interface BatchErrorInfo {
  code: string;
  opIndex: number | null;
  path: string | null;
  detail?: string | number;
}

export interface AgentBatchError {
  ok: false;
  error: BatchErrorInfo;
}

export type BatchIds = Readonly<Record<string, string>>;

export function batchError(code: string, opIndex: number | null, path: string | null, detail?: string | number): AgentBatchError {
  const error: BatchErrorInfo = { code, opIndex, path };
  if (detail !== undefined) error.detail = detail;
  return { ok: false, error };
}

// ---- rules ------------------------------------------------------------------------------------

type Plain = Record<string, unknown>;

const isPlainObject = (value: unknown): value is Plain => {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
};

/** A refusal inside one op, before it gets the op's index. */
class Refusal extends Error {
  constructor(
    readonly code: string,
    readonly path: string | null,
    readonly detail?: string,
  ) {
    super(code);
  }
}

interface TextRule {
  max: number;
  empty?: boolean;
  multiline?: boolean;
  /** Tabs pass as well (what agents read of multi-line texts keeps them). */
  tabs?: boolean;
}

/** The trimmed text, or null when the value breaks the rule. */
export function batchText(value: unknown, rule: TextRule): string | null {
  if (typeof value !== "string") return null;
  const text = value.trim();
  if (text === "" && !rule.empty) return null;
  if (text.length > rule.max) return null;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    if (unit === 0x7f) return null;
    if (unit < 0x20 && !(rule.multiline && (unit === 0x0a || (rule.tabs && unit === 0x09)))) return null;
  }
  return text;
}

const isNumberWithin = (value: unknown, max: number): value is number => typeof value === "number" && Number.isFinite(value) && Math.abs(value) <= max;
const isIntegerBetween = (value: unknown, low: number, high: number): value is number =>
  typeof value === "number" && Number.isInteger(value) && value >= low && value <= high;

const L = AGENT_BATCH_LIMITS;

/** `setConnectionFields` values: each may also be null, which clears the field. */
export const CONNECTION_FIELD_RULES: Readonly<Record<ConnectionField, (value: unknown) => { ok: boolean; value?: string | number | null }>> = Object.freeze({
  lengthMeters: (value: unknown) => ({ ok: value === null || (isNumberWithin(value, L.coordMax) && value >= 0), value: value as number | null }),
  slackMeters: (value: unknown) => ({ ok: value === null || (isNumberWithin(value, L.coordMax) && value >= 0), value: value as number | null }),
  route: (value: unknown) => textField(value, { max: L.labelMax, empty: true }),
  notes: (value: unknown) => textField(value, { max: L.textMax, empty: true, multiline: true }),
  revision: (value: unknown) => textField(value, { max: L.shortMax, empty: true }),
});

// What an agent read of a cable, which `expect` names.
const CONNECTION_EXPECT_RULES: Readonly<Record<ConnectionField, (value: unknown) => { ok: boolean; value?: string | number | null }>> = Object.freeze({
  lengthMeters: (value: unknown) => ({ ok: value === null || isNumberWithin(value, READ_NUMBER_MAX), value: value as number | null }),
  slackMeters: (value: unknown) => ({ ok: value === null || isNumberWithin(value, READ_NUMBER_MAX), value: value as number | null }),
  route: (value: unknown) => textField(value, { max: EXPECT_TEXT.route, empty: true }),
  notes: (value: unknown) => textField(value, { max: EXPECT_TEXT.notes, empty: true, multiline: true, tabs: true }),
  revision: (value: unknown) => textField(value, { max: EXPECT_TEXT.revision, empty: true }),
});

function textField(value: unknown, rule: TextRule): { ok: boolean; value?: string | null } {
  if (value === null) return { ok: true, value: null };
  const text = batchText(value, rule);
  return text === null ? { ok: false } : { ok: true, value: text };
}

const OP_KEYS: Readonly<Record<AgentOpName, readonly string[]>> = Object.freeze({
  addDevice: ["op", "ref", "typeId", "label", "x", "y", "zoneId"],
  renameDevice: ["op", "device", "label", "expect"],
  setDeviceZone: ["op", "device", "zoneId", "expect"],
  setRackSlot: ["op", "device", "rackId", "rackPosition", "rackColumn", "expect"],
  addConnection: ["op", "ref", "from", "to"],
  setConnectionFields: ["op", "connection", "fields", "expect"],
  createFloor: ["op", "ref", "name", "code"],
  createZone: ["op", "ref", "name", "floorName", "code"],
  createRack: ["op", "ref", "name", "totalU", "zoneName"],
});

export const AGENT_OP_NAMES = Object.freeze(Object.keys(OP_KEYS) as AgentOpName[]);
const CREATION_OPS: ReadonlySet<string> = new Set(["createFloor", "createZone", "createRack"]);

// ---- one op -----------------------------------------------------------------------------------

class OpReader {
  constructor(
    readonly op: Plain,
    readonly declared: Map<string, RefKind>,
  ) {}

  has(key: string): boolean {
    return Object.hasOwn(this.op, key);
  }

  get(key: string): unknown {
    return ownValue(this.op, key);
  }

  text(key: string, rule: TextRule): string {
    const text = batchText(this.get(key), rule);
    if (text === null) throw new Refusal("bad_field", key);
    return text;
  }

  /** An optional text with a default for absent. */
  optionalText(key: string, rule: TextRule, fallback: string): string {
    return this.has(key) ? this.text(key, rule) : fallback;
  }

  ref(value: unknown, path: string, kind: RefKind): ItemRef {
    if (!isPlainObject(value)) throw new Refusal("bad_ref", path);
    const keys = Object.keys(value);
    if (keys.length !== 1) throw new Refusal("bad_ref", path);
    const inner = value[keys[0] as string];
    if (keys[0] === "id") {
      if (!isBatchId(inner)) throw new Refusal("bad_ref", path);
      return { id: inner };
    }
    if (keys[0] !== "ref" || !isBatchRef(inner)) throw new Refusal("bad_ref", path);
    const declared = this.declared.get(inner);
    if (declared === undefined) throw new Refusal("unknown_ref", path, inner);
    if (declared !== kind) throw new Refusal("wrong_ref_kind", path, inner);
    return { ref: inner };
  }

  container(key: string, kind: "zone" | "rack"): Container {
    const value = this.get(key);
    if (value === null) return null;
    if (typeof value === "string") {
      if (!isBatchId(value)) throw new Refusal("bad_field", key);
      return value;
    }
    if (!isPlainObject(value)) throw new Refusal("bad_field", key);
    const ref = this.ref(value, key, kind);
    return "id" in ref ? ref.id : ref;
  }

  requiredContainer(key: string, kind: "zone" | "rack"): Container {
    if (!this.has(key)) throw new Refusal("bad_field", key);
    return this.container(key, kind);
  }

  /**
   * `expect` of an op on `target`: forbidden on a record of this batch, required with exactly
   * `rules`' keys on an existing one. Undefined when forbidden and absent.
   */
  expect<T>(target: ItemRef, rules: Readonly<Record<string, (value: unknown) => { ok: boolean; value?: unknown }>>): T | undefined {
    if ("ref" in target) {
      if (this.has("expect")) throw new Refusal("expect_not_allowed", "expect");
      return undefined;
    }
    const value = this.get("expect");
    const wanted = Object.keys(rules);
    if (!isPlainObject(value)) throw new Refusal("expect_required", "expect");
    const keys = Object.keys(value);
    if (keys.length !== wanted.length || !keys.every((key) => wanted.includes(key))) throw new Refusal("expect_required", "expect");
    const expected: Record<string, unknown> = {};
    for (const key of wanted) {
      const checked = (rules[key] as (value: unknown) => { ok: boolean; value?: unknown })(value[key]);
      if (!checked.ok) throw new Refusal("expect_required", `expect.${key}`);
      expected[key] = checked.value;
    }
    return expected as T;
  }

  declare(kind: RefKind): string {
    const ref = this.get("ref");
    if (!isBatchRef(ref)) throw new Refusal("bad_ref", "ref");
    if (this.declared.has(ref)) throw new Refusal("duplicate_ref", "ref", ref);
    this.declared.set(ref, kind);
    return ref;
  }
}

const idOrNull = (value: unknown) => ({ ok: value === null || isBatchId(value), value });
const RACK_COLUMNS: readonly string[] = ["full", "left", "right"];

function portEnd(reader: OpReader, side: "from" | "to"): PortEnd {
  const value = reader.get(side);
  if (!isPlainObject(value)) throw new Refusal("bad_field", side);
  const keys = Object.keys(value);
  if (keys.length !== 2 || !keys.includes("device") || !keys.includes("port")) throw new Refusal("bad_field", side);
  const device = reader.ref(value.device, `${side}.device`, "device");
  if (!isBatchId(value.port)) throw new Refusal("bad_field", `${side}.port`);
  return { device, port: value.port };
}

const OP_READERS: { readonly [K in AgentOpName]: (reader: OpReader) => Extract<AgentOp, { op: K }> } = {
  addDevice(reader) {
    const typeId = reader.get("typeId");
    if (!isBatchId(typeId)) throw new Refusal("bad_field", "typeId");
    const label = reader.has("label") ? reader.text("label", { max: L.labelMax }) : undefined;
    const x = reader.get("x");
    const y = reader.get("y");
    if (!isNumberWithin(x, L.coordMax) || !isNumberWithin(y, L.coordMax)) throw new Refusal("bad_field", "x,y");
    const zoneId = reader.has("zoneId") ? reader.container("zoneId", "zone") : null;
    const ref = reader.declare("device");
    return { op: "addDevice", ref, typeId, ...(label === undefined ? {} : { label }), x, y, zoneId };
  },
  renameDevice(reader) {
    const device = reader.ref(reader.get("device"), "device", "device");
    const label = reader.text("label", { max: L.labelMax });
    const expect = reader.expect<{ label: string }>(device, {
      // Null is refused: an empty text stands for no label.
      label: (value) => {
        const text = batchText(value, { max: EXPECT_TEXT.label, empty: true });
        return { ok: text !== null, value: text };
      },
    });
    return { op: "renameDevice", device, label, ...(expect === undefined ? {} : { expect }) };
  },
  setDeviceZone(reader) {
    const device = reader.ref(reader.get("device"), "device", "device");
    const zoneId = reader.requiredContainer("zoneId", "zone");
    const expect = reader.expect<{ zoneId: string | null }>(device, { zoneId: idOrNull });
    return { op: "setDeviceZone", device, zoneId, ...(expect === undefined ? {} : { expect }) };
  },
  setRackSlot(reader) {
    const device = reader.ref(reader.get("device"), "device", "device");
    const rackId = reader.requiredContainer("rackId", "rack");
    const position = reader.get("rackPosition");
    let rackPosition: number | null = null;
    if (rackId === null) {
      if (position !== undefined && position !== null) throw new Refusal("bad_field", "rackPosition");
    } else {
      if (!isIntegerBetween(position, 1, L.rackUMax)) throw new Refusal("bad_field", "rackPosition");
      rackPosition = position;
    }
    const column = reader.has("rackColumn") ? reader.get("rackColumn") : "full";
    if (typeof column !== "string" || !RACK_COLUMNS.includes(column)) throw new Refusal("bad_field", "rackColumn");
    const expect = reader.expect<{ rackId: string | null; rackPosition: number | null }>(device, {
      rackId: idOrNull,
      rackPosition: (value) => ({ ok: value === null || isIntegerBetween(value, -READ_NUMBER_MAX, READ_NUMBER_MAX), value }),
    });
    return {
      op: "setRackSlot",
      device,
      rackId,
      rackPosition,
      rackColumn: rackId === null ? "full" : (column as "full" | "left" | "right"),
      ...(expect === undefined ? {} : { expect }),
    };
  },
  addConnection(reader) {
    const from = portEnd(reader, "from");
    const to = portEnd(reader, "to");
    const ref = reader.declare("connection");
    return { op: "addConnection", ref, from, to };
  },
  setConnectionFields(reader) {
    const connection = reader.ref(reader.get("connection"), "connection", "connection");
    const given = reader.get("fields");
    if (!isPlainObject(given)) throw new Refusal("bad_field", "fields");
    const names = Object.keys(given);
    if (names.length === 0 || !names.every((name) => Object.hasOwn(CONNECTION_FIELD_RULES, name))) throw new Refusal("bad_field", "fields");
    const fields: ConnectionFieldValues = {};
    for (const name of names as ConnectionField[]) {
      const checked = CONNECTION_FIELD_RULES[name](given[name]);
      if (!checked.ok) throw new Refusal("bad_field", `fields.${name}`);
      fields[name] = checked.value ?? null;
    }
    const rules: Record<string, (value: unknown) => { ok: boolean; value?: unknown }> = {};
    for (const name of names as ConnectionField[]) rules[name] = CONNECTION_EXPECT_RULES[name];
    const expect = reader.expect<ConnectionFieldValues>(connection, rules);
    return { op: "setConnectionFields", connection, fields, ...(expect === undefined ? {} : { expect }) };
  },
  createFloor(reader) {
    const name = reader.text("name", { max: L.labelMax });
    const code = reader.optionalText("code", { max: L.shortMax, empty: true }, "");
    return { op: "createFloor", ref: reader.declare("floor"), name, code };
  },
  createZone(reader) {
    const name = reader.text("name", { max: L.labelMax });
    const floorName = reader.optionalText("floorName", { max: L.labelMax, empty: true }, "");
    const code = reader.optionalText("code", { max: L.shortMax, empty: true }, "");
    return { op: "createZone", ref: reader.declare("zone"), name, floorName, code };
  },
  createRack(reader) {
    const name = reader.text("name", { max: L.labelMax });
    let totalU = 42;
    if (reader.has("totalU")) {
      const value = reader.get("totalU");
      if (!isIntegerBetween(value, 1, L.rackUMax)) throw new Refusal("bad_field", "totalU");
      totalU = value;
    }
    const zoneName = reader.optionalText("zoneName", { max: L.labelMax, empty: true }, "");
    return { op: "createRack", ref: reader.declare("rack"), name, totalU, zoneName };
  },
};

function validateOp(value: unknown, declared: Map<string, RefKind>, allowCreation: boolean): AgentOp {
  if (!isPlainObject(value) || typeof ownValue(value, "op") !== "string") throw new Refusal("bad_op", "");
  const name = value.op as string;
  if (CREATION_OPS.has(name) && !allowCreation) throw new Refusal("op_not_allowed", "op");
  if (!Object.hasOwn(OP_KEYS, name)) throw new Refusal("unknown_op", "op");
  const allowed = OP_KEYS[name as AgentOpName];
  if (Object.keys(value).some((key) => !allowed.includes(key))) throw new Refusal("unknown_key", "");
  // A failing op declares nothing: its refs are recorded only once all of it passed.
  const pending = new Map(declared);
  const op = OP_READERS[name as AgentOpName](new OpReader(value, pending));
  for (const [ref, kind] of pending) declared.set(ref, kind);
  return op;
}

/** The validated batch, or the first error. Never throws. */
export function validateAgentBatch(input: unknown, options: { allowCreation?: boolean } = {}): { ok: true; batch: ValidatedBatch } | AgentBatchError {
  if (!isPlainObject(input) || !Object.keys(input).every((key) => key === "ops")) return batchError("bad_batch", null, "");
  const ops = ownValue(input, "ops");
  if (!Array.isArray(ops) || ops.length === 0) return batchError("bad_batch", null, "ops");
  if (ops.length > L.opsMax) return batchError("too_many_ops", null, "ops", L.opsMax);
  let text: string | undefined;
  try {
    text = JSON.stringify(input);
  } catch {
    return batchError("bad_batch", null, "");
  }
  if (typeof text !== "string") return batchError("bad_batch", null, "");
  if (text.length > L.batchBytesMax) return batchError("batch_too_large", null, "", L.batchBytesMax);
  const declared = new Map<string, RefKind>();
  const normalised: AgentOp[] = [];
  for (let index = 0; index < ops.length; index += 1) {
    try {
      normalised.push(validateOp(ownValue(ops, index), declared, options.allowCreation === true));
    } catch (refusal) {
      if (!(refusal instanceof Refusal)) throw refusal;
      return batchError(refusal.code, index, refusal.path, refusal.detail);
    }
  }
  const refs: Record<string, RefKind> = {};
  for (const [ref, kind] of declared) refs[ref] = kind;
  return { ok: true, batch: { ops: normalised, refs } };
}

/** The ids created records will get, minted in declaration order; throws on a faulty mint. */
export function mintBatchIds(batch: ValidatedBatch, mint: (kind: RefKind, ref: string) => unknown): BatchIds {
  const ids: Record<string, string> = {};
  const used = new Set<string>();
  for (const ref of Object.keys(batch.refs)) {
    const id = mint(batch.refs[ref] as RefKind, ref);
    if (!isBatchId(id) || used.has(id)) throw new Error("mint produced an unusable id");
    used.add(id);
    ids[ref] = id;
  }
  return Object.freeze(ids);
}
