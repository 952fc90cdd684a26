// The ready-made device lists: devices no cable reaches, devices missing from a view, rack devices
// without a rack, devices without a zone, and kits with their components. The project palette's
// "Trova" group and the project overview show the same lists, so texts and rules live here once.
import { markForTranslation, translate, translatePlural } from "../i18n";
import { getDeviceType, getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import { storedText, type Connection, type Device, type DeviceType, type KitInstance } from "../model/records";
import { connectionEndpoints } from "./endpoints";
import { devicePrimaryZoneKeys, isInZoneFilter, NO_ZONE_KEY, type ZoneFilter } from "./zones";

export const DEVICE_LIST_KEYS = ["isolated", "notInLayout", "notOnSchematic", "rackExpected", "noZone", "composite"] as const;
export type DeviceListKey = (typeof DEVICE_LIST_KEYS)[number];

export interface DeviceListItem {
  type: "device" | "kit" | "missing";
  /** The device id, the kit instance id, or the kit instance id and the component's position for a missing one. */
  id: string;
  title: string;
  subtitle: string;
  /** The kit instance a device or missing component row belongs to (composite list only). */
  kitId?: string;
}

export interface DeviceList {
  key: DeviceListKey;
  /** Translated. */
  title: string;
  /** Translated. */
  hint: string;
  items: DeviceListItem[];
}

export interface DeviceListTypes {
  /** The effective type of a placed device (category and rack units). */
  ofDevice(device: Device): Pick<DeviceType, "category" | "ru">;
  /** A library type by id, null when no source knows it (the kit's product name). */
  byId(typeId: string): Pick<DeviceType, "name"> | null;
}

export interface DeviceListsInput {
  devices: readonly Device[];
  connections: readonly Connection[];
  kitInstances: readonly KitInstance[];
  types?: DeviceListTypes;
  zoneFilter: ZoneFilter;
}

const LISTS: Record<DeviceListKey, { title: string; hint: string }> = {
  isolated: {
    title: markForTranslation("Dispositivi isolati"),
    hint: markForTranslation("Nessun cavo collegato (nessuna estremità di cavo, rami inclusi)"),
  },
  notInLayout: { title: markForTranslation("Non posizionati nel Device Layout"), hint: markForTranslation("Senza posizione su una planimetria") },
  notOnSchematic: { title: markForTranslation("Non presenti nello schema"), hint: markForTranslation("Esclusi dal System Schematic") },
  rackExpected: { title: markForTranslation("Da montare in rack"), hint: markForTranslation("Tipo con unità rack (RU > 0) ma senza rack") },
  noZone: { title: markForTranslation("Senza zona"), hint: markForTranslation("Nessuna zona assegnata") },
  composite: { title: markForTranslation("Kit e componenti"), hint: markForTranslation("Dispositivi composti: kit e i loro componenti") },
};

export const libraryDeviceListTypes: DeviceListTypes = {
  ofDevice: (device) => getEffectiveDeviceTypeCached(device),
  byId: (typeId) => {
    const type = getDeviceType(typeId);
    return type.unresolved ? null : type;
  },
};

const trimmed = (value: unknown) => storedText(value).trim();
const joined = (parts: readonly string[]) => parts.filter((part) => part !== "").join(" · ");

export function deviceTitle(device: Device): string {
  return trimmed(device.label) || trimmed(device.uniqueCode) || device.id;
}

function deviceItem(device: Device, extra: readonly string[] = [], kitId?: string): DeviceListItem {
  const item: DeviceListItem = { type: "device", id: device.id, title: deviceTitle(device), subtitle: joined([trimmed(device.uniqueCode), ...extra]) };
  if (kitId !== undefined) item.kitId = kitId;
  return item;
}

function rackUnits(type: Pick<DeviceType, "ru">): number {
  return typeof type.ru === "number" && Number.isFinite(type.ru) ? Math.max(0, type.ru) : 0;
}

function kitTitle(kit: KitInstance, types: DeviceListTypes): string {
  const productId = trimmed(kit.productTypeId);
  return trimmed(kit.code) || (productId !== "" ? trimmed(types.byId(productId)?.name) : "") || translate("Kit");
}

function compositeItems(input: DeviceListsInput, byId: ReadonlyMap<string, Device>, types: DeviceListTypes): DeviceListItem[] {
  const items: DeviceListItem[] = [];
  for (const kit of input.kitInstances) {
    const components = Array.isArray(kit.components) ? kit.components : [];
    const title = kitTitle(kit, types);
    const members = components.map((component) => (typeof component.deviceId === "string" ? byId.get(component.deviceId) : undefined));
    const present = members.filter((member) => member !== undefined).length;
    items.push({
      type: "kit",
      id: kit.id,
      title,
      subtitle: translatePlural(components.length, "{0}/{n} componente", "{0}/{n} componenti", [String(present)]),
    });
    components.forEach((component, index) => {
      const role = trimmed(component.role) || "?";
      const member = members[index];
      if (!member) {
        items.push({ type: "missing", id: `${kit.id}#${index}`, title: translate("{0}: componente mancante", [role]), subtitle: title, kitId: kit.id });
        return;
      }
      const extra = [translate("{0} di {1}", [role, title])];
      if (trimmed(member.rackId) !== "") extra.push(translate("in rack"));
      if (!isInZoneFilter(member, input.zoneFilter)) extra.push(translate("nascosto dal filtro zone"));
      items.push(deviceItem(member, extra, kit.id));
    });
  }
  return items;
}

/** The six lists in their fixed order; devices keep the project's order. */
export function projectDeviceLists(input: DeviceListsInput): DeviceList[] {
  const types = input.types ?? libraryDeviceListTypes;
  const touched = new Set<string>();
  for (const connection of input.connections) {
    for (const end of connectionEndpoints(connection)) if (end.deviceId !== null) touched.add(end.deviceId);
  }
  const byId = new Map<string, Device>();
  for (const device of input.devices) if (!byId.has(device.id)) byId.set(device.id, device);

  const found: Record<DeviceListKey, DeviceListItem[]> = { isolated: [], notInLayout: [], notOnSchematic: [], rackExpected: [], noZone: [], composite: [] };
  for (const device of input.devices) {
    const type = types.ofDevice(device);
    const zoneCategory = type.category === "zone";
    if (!touched.has(device.id) && !zoneCategory) found.isolated.push(deviceItem(device));
    if (trimmed(device.layoutDrawingId) === "") found.notInLayout.push(deviceItem(device));
    if (device.onSchematic === false) found.notOnSchematic.push(deviceItem(device));
    const ru = rackUnits(type);
    if (ru > 0 && trimmed(device.rackId) === "") found.rackExpected.push(deviceItem(device, [`${ru} U`]));
    // The fixed key, never the translated label: a zone really named "Senza zona" is a zone.
    const keys = devicePrimaryZoneKeys(device);
    if (!zoneCategory && keys.length === 1 && keys[0] === NO_ZONE_KEY) found.noZone.push(deviceItem(device));
  }
  found.composite = compositeItems(input, byId, types);

  // i18n-marked: the titles and hints of LISTS
  return DEVICE_LIST_KEYS.map((key) => ({ key, title: translate(LISTS[key].title), hint: translate(LISTS[key].hint), items: found[key] }));
}

/** The rows a list's count reports: devices and kit headers, not missing components. */
export function deviceListCount(list: Pick<DeviceList, "items">): number {
  return list.items.filter((item) => item.type !== "missing").length;
}
