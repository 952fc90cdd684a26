// The network records of a project (interfaces, subnets, switch port documentation): their
// vocabularies, defaults, and the sanitising every patch goes through before it is stored.
import { markForTranslation } from "../../i18n";
import { isRecord, type AnyRecord } from "../../model/records";
import { hasValue, type VocabularyEntry } from "../vocabulary";

export const ADDRESS_MODES: readonly VocabularyEntry[] = [
  { value: "static", label: markForTranslation("Statico"), tone: "ok" },
  { value: "dhcp", label: markForTranslation("DHCP"), tone: "progress" },
  { value: "unassigned", label: markForTranslation("Non configurato"), tone: "none" },
];

export const INTERFACE_ROLES: readonly VocabularyEntry[] = [
  { value: "management", label: markForTranslation("Gestione") },
  { value: "control", label: markForTranslation("Controllo") },
  { value: "dante-primary", label: markForTranslation("Dante primario") },
  { value: "dante-secondary", label: markForTranslation("Dante secondario") },
  { value: "av", label: markForTranslation("Video / AV over IP") },
  { value: "data", label: markForTranslation("Dati") },
  { value: "other", label: markForTranslation("Altro") },
];

export const SUBNET_PURPOSES: readonly VocabularyEntry[] = [
  { value: "", label: markForTranslation("—") },
  { value: "control", label: markForTranslation("AV Control") },
  { value: "dante-primary", label: markForTranslation("Dante Primary") },
  { value: "dante-secondary", label: markForTranslation("Dante Secondary") },
  { value: "av", label: markForTranslation("Video over IP") },
  { value: "management", label: markForTranslation("Management") },
  { value: "uplink", label: markForTranslation("Uplink / Internet") },
  { value: "other", label: markForTranslation("Altro") },
];

export const SWITCH_PORT_MODES: readonly VocabularyEntry[] = [
  { value: "", label: markForTranslation("Non documentata"), tone: "none" },
  { value: "access", label: markForTranslation("Access (untagged)"), tone: "ok" },
  { value: "trunk", label: markForTranslation("Trunk (tagged)"), tone: "progress" },
  { value: "disabled", label: markForTranslation("Disabilitata"), tone: "neutral" },
];


/** The id of the documentation record of one switch port. */
export function switchPortId(deviceId: string, portId: string): string {
  return `swp:${encodeURIComponent(deviceId)}:${encodeURIComponent(portId)}`;
}

export function newInterfaceFields(): AnyRecord {
  return {
    portId: null,
    name: "",
    role: "other",
    mac: "",
    hostname: "",
    mode: "unassigned",
    ipv4: "",
    subnetId: null,
    vlanId: null,
    gateway: "",
    dnsServers: [],
    observedIp: "",
    notes: "",
  };
}

export function newSubnetFields(): AnyRecord {
  return { name: "", cidr: "", vlanId: null, gateway: "", dnsServers: [], dhcpStart: "", dhcpEnd: "", purpose: "", notes: "" };
}

const idOrNull = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

function dnsList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value.filter((item): item is string => typeof item === "string").map((item) => item.trim()).filter((item) => item !== "");
}

function copyTexts(patch: AnyRecord, out: AnyRecord, keys: readonly string[], trim: boolean): void {
  for (const key of keys) if (typeof patch[key] === "string") out[key] = trim ? patch[key].trim() : patch[key];
}

function copyReferences(patch: AnyRecord, out: AnyRecord, keys: readonly string[]): void {
  for (const key of keys) if (Object.hasOwn(patch, key)) out[key] = idOrNull(patch[key]);
}

/** The fields of an interface patch that may be stored, in their stored form. */
export function sanitizeInterfacePatch(patch: unknown): AnyRecord {
  if (!isRecord(patch)) return {};
  const out: AnyRecord = {};
  copyTexts(patch, out, ["name", "notes"], false);
  copyTexts(patch, out, ["mac", "hostname", "ipv4", "gateway", "observedIp"], true);
  if (hasValue(ADDRESS_MODES, patch.mode)) out.mode = patch.mode;
  if (hasValue(INTERFACE_ROLES, patch.role)) out.role = patch.role;
  copyReferences(patch, out, ["portId", "subnetId", "vlanId"]);
  if (Object.hasOwn(patch, "dnsServers")) out.dnsServers = dnsList(patch.dnsServers);
  return out;
}

/** The fields of a subnet patch that may be stored, in their stored form. */
export function sanitizeSubnetPatch(patch: unknown): AnyRecord {
  if (!isRecord(patch)) return {};
  const out: AnyRecord = {};
  copyTexts(patch, out, ["name", "notes", "purpose"], false);
  copyTexts(patch, out, ["cidr", "gateway", "dhcpStart", "dhcpEnd"], true);
  copyReferences(patch, out, ["vlanId"]);
  if (Object.hasOwn(patch, "dnsServers")) out.dnsServers = dnsList(patch.dnsServers);
  return out;
}

/** Whether merging the fields would leave the record as it is (values compared as JSON text). */
export function changesNothing(record: AnyRecord, fields: AnyRecord): boolean {
  return Object.entries(fields).every(([key, value]) => JSON.stringify(record[key]) === JSON.stringify(value));
}

/** A switch port record with the patch applied; access ports carry no tagged VLANs. */
export function patchedSwitchPort(record: AnyRecord, patch: unknown): AnyRecord {
  const next: AnyRecord = { ...record };
  if (isRecord(patch)) {
    if (hasValue(SWITCH_PORT_MODES, patch.mode)) next.mode = patch.mode;
    if (Object.hasOwn(patch, "untaggedVlanId")) next.untaggedVlanId = idOrNull(typeof patch.untaggedVlanId === "string" ? patch.untaggedVlanId.trim() : null);
    if (Object.hasOwn(patch, "taggedVlanIds")) next.taggedVlanIds = [...new Set(dnsList(patch.taggedVlanIds))];
    if (typeof patch.notes === "string") next.notes = patch.notes;
  }
  if (next.mode === "access") next.taggedVlanIds = [];
  return next;
}

export function newSwitchPort(deviceId: string, portId: string): AnyRecord {
  return { id: switchPortId(deviceId, portId), deviceId, portId, mode: "", untaggedVlanId: null, taggedVlanIds: [], notes: "" };
}

/** No mode, no VLAN and no notes: the port is not documented. */
export function isEmptySwitchPort(record: AnyRecord): boolean {
  const tagged = Array.isArray(record.taggedVlanIds) ? record.taggedVlanIds : [];
  return !record.mode && !record.untaggedVlanId && tagged.length === 0 && !record.notes;
}
