// What the kit screens say: the definition issues, the unavailable-kit box and the add question,
// the component type choice of the composition editor, and the kit block of a placed device.
import { translate, translatePlural } from "../i18n";
import type { Rack } from "../model/catalogRecords";
import type { CompositeComponent, Device, DeviceType, KitInstance } from "../model/records";
import { isCompositeType, type CompositeIssue } from "./kits";

/** The message of one definition issue. */
export function kitIssueMessage(issue: Pick<CompositeIssue, "type" | "count" | "role" | "deviceTypeId">): string {
  switch (issue.type) {
    case "too-few-components":
      return translate("Servono almeno 2 componenti (attualmente {0}).", [String(issue.count ?? 0)]);
    case "missing-role":
      return translate("Ruolo mancante.");
    case "missing-device-type":
      return translate("Tipo dispositivo non selezionato.");
    case "duplicate-role":
      return translate("Ruolo duplicato: \"{0}\".", [issue.role ?? ""]);
    case "self-reference":
      return translate("Un componente non può fare riferimento al prodotto stesso.");
    case "composite-child":
      return translate("Il tipo selezionato è a sua volta un kit composito — non consentito.");
    case "unresolved-component":
      return translate("Tipo non disponibile: {0}", [issue.deviceTypeId ?? ""]);
    case "cycle":
      return translate("Riferimento ciclico rilevato tra le definizioni composite.");
    default:
      return translate("Errore di validazione.");
  }
}

/** A blocking issue as the add box lists it: whole-kit issues as their message, others after the component's role or "#" and position. */
export function kitIssueLine(issue: CompositeIssue, components: readonly CompositeComponent[]): string {
  const message = kitIssueMessage(issue);
  if (issue.index === undefined) return message;
  const role = typeof components[issue.index]?.role === "string" ? components[issue.index]!.role.trim() : "";
  return `${role !== "" ? role : `#${issue.index + 1}`} — ${message}`;
}

export function blockingIssueLines(issues: readonly CompositeIssue[], components: readonly CompositeComponent[]): string[] {
  return issues.filter((issue) => issue.blocking).map((issue) => kitIssueLine(issue, components));
}

const componentsOf = (type: Pick<DeviceType, "compositeComponents">): CompositeComponent[] =>
  Array.isArray(type.compositeComponents) ? type.compositeComponents : [];

/** "Aggiungi kit "{0}"? Contiene: {1}." with each component as its role and " · " label. */
export function kitAddQuestion(type: DeviceType): string {
  const parts = componentsOf(type).map((component) => {
    const label = typeof component.label === "string" ? component.label.trim() : "";
    return label !== "" ? `${component.role} · ${label}` : component.role;
  });
  return translate("Aggiungi kit \"{0}\"? Contiene: {1}.", [type.name || type.id, parts.join(", ")]);
}

export function kitAddRefusal(issues: readonly CompositeIssue[], components: readonly CompositeComponent[]): string {
  return translate("Impossibile creare il kit: {0}", [blockingIssueLines(issues, components).join(" ")]);
}

// The component type choice of the composition editor.

/** Name, " — ", manufacturer and model when either is known; else the name and " · " part number when there is one. */
export function componentTypeText(type: DeviceType): string {
  const name = type.name || type.id;
  const maker = [type.manufacturer, type.model].filter((part) => typeof part === "string" && part.trim() !== "").join(" ");
  if (maker !== "") return `${name} — ${maker}`;
  return typeof type.partNumber === "string" && type.partNumber.trim() !== "" ? `${name} · ${type.partNumber}` : name;
}

export interface ComponentTypeOption {
  id: string;
  text: string;
}

/** Every type but the kit itself and kits, matching the search on name, part number, manufacturer or model, by display text. */
export function componentTypeOptions(kitId: string, types: readonly DeviceType[], search: string): ComponentTypeOption[] {
  const wanted = search.trim().toLowerCase();
  const seen = new Set<string>();
  const options: ComponentTypeOption[] = [];
  for (const type of types) {
    if (type.id === kitId || seen.has(type.id) || isCompositeType(type)) continue;
    seen.add(type.id);
    const fields = [type.name, type.partNumber, type.manufacturer, type.model];
    if (wanted !== "" && !fields.some((field) => typeof field === "string" && field.toLowerCase().includes(wanted))) continue;
    options.push({ id: type.id, text: componentTypeText(type) });
  }
  return options.sort((a, b) => a.text.localeCompare(b.text));
}

/** The option kept for a component whose type left the library. */
export const unavailableTypeOption = (typeId: string): ComponentTypeOption => ({ id: typeId, text: translate("⚠ Tipo non disponibile ({0})", [typeId]) });

/** The question asked before the kit check box is turned off; null when there is nothing to lose. */
export function kitOffQuestion(componentCount: number): string | null {
  if (componentCount === 0) return null;
  return translatePlural(
    componentCount,
    "Disattivare \"Prodotto composito\" cancellerà la definizione dell’unico componente di questo kit. Continuare?",
    "Disattivare \"Prodotto composito\" cancellerà la definizione dei {n} componenti di questo kit. Continuare?",
  );
}

// The kit block of a placed device.

export type KitBlockRow =
  | { kind: "device"; role: string; deviceId: string; label: string; self: boolean; rack: string; drawing: string }
  | { kind: "missing"; role: string }
  | { kind: "invalid"; role: string; deviceId: string };

export interface KitBlock {
  kitInstanceId: string;
  name: string;
  missingRoles: string[];
  role: string;
  componentLabel: string | null;
  rows: KitBlockRow[];
}

export interface KitBlockInput {
  device: Device;
  kitInstances: readonly KitInstance[];
  devices: readonly Device[];
  racks: readonly Pick<Rack, "id" | "name">[];
  drawings: readonly { id: string; name?: unknown }[];
  /** The live kit type of an id, null when the library lacks it. */
  resolveType(typeId: string): DeviceType | null;
}

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");

function rackText(device: Device, racks: KitBlockInput["racks"]): string {
  const rack = typeof device.rackId === "string" ? racks.find((entry) => entry.id === device.rackId) : undefined;
  if (!rack) return translate("Non assegnato");
  return typeof device.rackPosition === "number" ? `${rack.name} · U${device.rackPosition}` : rack.name;
}

function drawingText(device: Device, drawings: KitBlockInput["drawings"]): string {
  const id = text(device.layoutDrawingId);
  if (id === "") return translate("Non posizionato");
  const drawing = drawings.find((entry) => entry.id === id);
  return translate("Disegno {0}", [text(drawing?.name) || id]);
}

/** Null when the device is not in a kit. */
export function kitBlockOf({ device, kitInstances, devices, racks, drawings, resolveType }: KitBlockInput): KitBlock | null {
  const kitId = text(device.kitInstanceId);
  if (kitId === "") return null;
  const kit = kitInstances.find((entry) => entry.id === kitId);
  const type = kit && text(kit.productTypeId) !== "" ? resolveType(kit.productTypeId) : null;
  const name = text(type?.name) || text(kit?.code) || text(kit?.productTypeId) || kitId;
  const components = Array.isArray(kit?.components) ? kit.components : [];
  const role = text(device.kitRole);
  const typeComponent = componentsOf(type ?? {}).find((component) => text(component.role) === role && role !== "");
  const byId = new Map(devices.map((entry) => [entry.id, entry]));
  const rows: KitBlockRow[] = components.map((component) => {
    const componentRole = text(component.role);
    if (component.deviceId === null || component.deviceId === "") return { kind: "missing", role: componentRole || "?" };
    const member = byId.get(component.deviceId);
    if (!member) return { kind: "invalid", role: componentRole || "?", deviceId: component.deviceId };
    return {
      kind: "device",
      role: componentRole,
      deviceId: member.id,
      label: member.label,
      self: member.id === device.id,
      rack: rackText(member, racks),
      drawing: drawingText(member, drawings),
    };
  });
  return {
    kitInstanceId: kitId,
    name,
    missingRoles: components.filter((component) => component.deviceId === null).map((component) => component.role),
    role: role || "—",
    componentLabel: text(typeComponent?.label) || null,
    rows,
  };
}

export const detachQuestion = (block: Pick<KitBlock, "name" | "role">): string =>
  translate(
    "Staccare questo dispositivo dal kit \"{0}\"? Il dispositivo NON viene eliminato — resta nel progetto, ma il kit segnalerà il ruolo \"{1}\" come mancante.",
    [block.name, block.role],
  );
