// Identifiers of document records. Three forms, each a prefix and parts joined by hyphens:
// counter (page counter + up to 5 random base-36 characters), time (ms in base 36 + up to 4
// random characters) and UUID. Stored documents and other modules rely on the prefixes and
// separators; nothing ever parses an identifier.

export type IdForm = "counter" | "time" | "uuid";

export const ID_PREFIXES = {
  device: { prefix: "dev", form: "counter" },
  connection: { prefix: "cbl", form: "counter" },
  kitInstance: { prefix: "kitinst", form: "counter" },
  rackAccessory: { prefix: "acc", form: "counter" },
  dinAccessory: { prefix: "dinacc", form: "counter" },
  printArea: { prefix: "capwin", form: "counter" },
  deviceTypeHistory: { prefix: "devtypehist", form: "counter" },
  zone: { prefix: "zone", form: "time" },
  floor: { prefix: "floor", form: "time" },
  rack: { prefix: "rack", form: "time" },
  dinPanel: { prefix: "panel", form: "time" },
  layoutZone: { prefix: "layoutzone", form: "time" },
  layoutFloor: { prefix: "layoutfloor", form: "time" },
  cableRoute: { prefix: "route", form: "time" },
  junction: { prefix: "layoutjunction", form: "time" },
  dimension: { prefix: "dim", form: "time" },
  physicalCableType: { prefix: "pct", form: "time" },
  drawing: { prefix: "drawing", form: "time" },
  branch: { prefix: "branch", form: "time" },
  cableSegment: { prefix: "cseg", form: "time" },
  cableTest: { prefix: "test", form: "uuid" },
  issue: { prefix: "issue", form: "uuid" },
  issueComment: { prefix: "cmt", form: "uuid" },
  attachment: { prefix: "att", form: "uuid" },
  networkInterface: { prefix: "nif", form: "uuid" },
  subnet: { prefix: "subnet", form: "uuid" },
  vlan: { prefix: "vlan", form: "uuid" },
  revision: { prefix: "rev", form: "uuid" },
} as const satisfies Record<string, { prefix: string; form: IdForm }>;

export type IdKind = keyof typeof ID_PREFIXES;

/** The default VLAN's fixed id. */
export const DEFAULT_VLAN_ID = "vlan-1";

let pageCounter = 0;

function randomFraction(): number {
  const word = new Uint32Array(1);
  crypto.getRandomValues(word);
  return (word[0] ?? 0) / 0x1_0000_0000;
}

/** Up to `count` characters after "0." of a random fraction written in base 36. */
export function randomBase36(count: number): string {
  return randomFraction().toString(36).slice(2, 2 + count);
}

export function counterId(prefix: string): string {
  pageCounter += 1;
  return `${prefix}-${pageCounter}-${randomBase36(5)}`;
}

export function timeId(prefix: string, now: number = Date.now()): string {
  return `${prefix}-${now.toString(36)}-${randomBase36(4)}`;
}

export function uuidId(prefix: string): string {
  return `${prefix}-${crypto.randomUUID()}`;
}

export function newId(kind: IdKind): string {
  const { prefix, form } = ID_PREFIXES[kind];
  if (form === "counter") return counterId(prefix);
  if (form === "time") return timeId(prefix);
  return uuidId(prefix);
}

/** The seed of one recorded action: time in base 36 and up to six random characters. */
export function actionSeed(now: number = Date.now()): string {
  return `${now.toString(36)}-${randomBase36(6)}`;
}

/** The id of the `index`-th (0-based) audit event made by the action with this seed. */
export function auditEventId(seed: string, index = 0): string {
  return index > 0 ? `evt-${seed}-${index}` : `evt-${seed}`;
}

let customVlanCounter = 0;

/** VLANs added from the I/O mapping view's list: `vlan-custom`, time in base 36, page counter. */
export function customVlanId(now: number = Date.now()): string {
  customVlanCounter += 1;
  return `vlan-custom-${now.toString(36)}-${customVlanCounter}`;
}
