// What a device type id means. Sources in order: the built-in list with the user's overrides,
// the user's custom types, the open project's own snapshots, and finally a placeholder, so a
// lookup never comes back empty.
import { isList } from "../model/lists";
import { isRecord, type AnyRecord, type Device, type DeviceType, type Port, type TypeSnapshot } from "../model/records";
import { BUILTIN_DEVICE_TYPES } from "./builtinDeviceTypes";
import { CATALOGUE_TYPES } from "./catalogue";
import { readableTextColor } from "./colors";
import { rearImageAnchors, type LibraryImages } from "./deviceImages";
import { libraryStore, type LibraryListEntry } from "./libraryStore";
import { stripImageAnchors } from "./portGeometry";

const CUSTOM_KIND = "custom_device";
const OVERRIDE_KIND = "device_type_override";

/** Built-in generic types, then the product catalogue. */
export const DEVICE_LIBRARY: readonly DeviceType[] = [...BUILTIN_DEVICE_TYPES, ...CATALOGUE_TYPES];

let libraryIndex: Map<string, DeviceType> | null = null;

function libraryType(id: string): DeviceType | undefined {
  if (!libraryIndex) {
    libraryIndex = new Map();
    for (const type of DEVICE_LIBRARY) if (!libraryIndex.has(type.id)) libraryIndex.set(type.id, type);
  }
  return libraryIndex.get(id);
}

export function isLibraryTypeId(id: string): boolean {
  return libraryType(id) !== undefined;
}

// Merged records are remembered per stored override object, which the store replaces on change.
const mergedByOverride = new WeakMap<AnyRecord, DeviceType>();

/** The built-in type merged with its override, else the custom type of that id, else null. */
export function getLiveDeviceType(id: string): DeviceType | null {
  const base = libraryType(id);
  if (base) {
    const override = libraryStore.get(OVERRIDE_KIND, id);
    if (!override) return base;
    let merged = mergedByOverride.get(override);
    if (!merged) {
      merged = { ...base, ...override, id: base.id };
      mergedByOverride.set(override, merged);
    }
    return merged;
  }
  const custom = libraryStore.get(CUSTOM_KIND, id);
  return custom ? (custom as DeviceType) : null;
}

/** Rack units of a type the live library knows (0 when it names none); undefined otherwise. */
export function liveRackUnits(typeId: string): number | undefined {
  const type = getLiveDeviceType(typeId);
  if (!type) return undefined;
  return typeof type.ru === "number" ? type.ru : 0;
}

// Fallback registry: the open project's snapshots of the types it uses.
const NO_FALLBACKS: readonly TypeSnapshot[] = Object.freeze([]);
let fallbackList: readonly TypeSnapshot[] = NO_FALLBACKS;
let fallbackIndex = new Map<string, TypeSnapshot>();
let fallbackEpoch = 0;

export function setProjectDeviceTypeFallbackRegistry(list: readonly TypeSnapshot[] | null | undefined): void {
  const next = isList(list) ? list : NO_FALLBACKS;
  if (next === fallbackList) return;
  fallbackList = next;
  fallbackIndex = new Map();
  for (const snapshot of next) {
    const id: unknown = isRecord(snapshot) ? snapshot.id : undefined;
    if (typeof id === "string" && !fallbackIndex.has(id)) fallbackIndex.set(id, snapshot);
  }
  fallbackEpoch += 1;
}

/** The snapshots installed now (an empty list when none). */
export function projectDeviceTypeFallbacks(): readonly TypeSnapshot[] {
  return fallbackList;
}

/** Runs `run` with another project's snapshots installed, restoring the previous ones after. */
export function withProjectDeviceTypeFallbacks<T>(list: readonly TypeSnapshot[] | null | undefined, run: () => T): T {
  const previous = fallbackList;
  setProjectDeviceTypeFallbackRegistry(list ?? NO_FALLBACKS);
  try {
    return run();
  } finally {
    setProjectDeviceTypeFallbackRegistry(previous);
  }
}

export function fallbackRegistryEpoch(): number {
  return fallbackEpoch;
}

const snapshotTypes = new WeakMap<TypeSnapshot, DeviceType>();

function snapshotType(snapshot: TypeSnapshot): DeviceType {
  if (typeof snapshot.name === "string" && Array.isArray(snapshot.ports)) return snapshot as DeviceType;
  let type = snapshotTypes.get(snapshot);
  if (!type) {
    type = { ...snapshot, name: typeof snapshot.name === "string" ? snapshot.name : snapshot.id, ports: Array.isArray(snapshot.ports) ? snapshot.ports : [] };
    snapshotTypes.set(snapshot, type);
  }
  return type;
}

const placeholders = new Map<string, DeviceType>();

/** What a type id that no source knows reads as. Its texts are stored values, never translated. */
export function placeholderDeviceType(id: string): DeviceType {
  let type = placeholders.get(id);
  if (!type) {
    type = {
      id,
      name: "Dispositivo sconosciuto",
      category: "custom",
      manufacturer: "",
      model: "",
      partNumber: id,
      width: 100,
      height: 60,
      color: "#57534e",
      ru: 0,
      description:
        "Tipo dispositivo non trovato in questo browser (probabilmente un tipo personalizzato creato su un altro dispositivo/browser).",
      wattsMax: 0,
      ports: [],
      unresolved: true,
    };
    placeholders.set(id, type);
  }
  return type;
}

const STARDRAW_ASSET = "stardraw-asset";

/** The drawing without imported third-party artwork; null when nothing is left to draw. */
export function stripStardrawGraphics<T>(drawing: T): T | AnyRecord | null {
  if (!isRecord(drawing) || !Array.isArray(drawing.elements)) return drawing;
  const elements = drawing.elements as unknown[];
  const kept = elements.filter((element) => !(isRecord(element) && element.kind === STARDRAW_ASSET));
  if (kept.length === elements.length) return drawing;
  if (kept.length === 0 && (drawing.bodyStyle === undefined || drawing.bodyStyle === null)) return null;
  return { ...drawing, elements: kept };
}

const filtered = new WeakMap<DeviceType, DeviceType>();

function graphicsFilter(type: DeviceType): DeviceType {
  const drawing = stripStardrawGraphics(type.drawing);
  if (drawing === type.drawing && !Object.hasOwn(type, "stardraw")) return type;
  let result = filtered.get(type);
  if (!result) {
    const { stardraw: _artwork, ...rest } = type;
    result = { ...rest, drawing };
    filtered.set(type, result);
  }
  return result;
}

/** The type of this id from the first source that knows it; never null. */
export function getDeviceType(id: string): DeviceType {
  const live = getLiveDeviceType(id);
  if (live) return graphicsFilter(live);
  const snapshot = fallbackIndex.get(id);
  return graphicsFilter(snapshot ? snapshotType(snapshot) : placeholderDeviceType(id));
}

export interface EffectiveDeviceType extends DeviceType {
  color?: string;
  textColor: string;
  borderColor: string;
  borderWidth: number;
  ru: number;
  wattsMax: number;
  source: unknown;
  drawing: AnyRecord | null;
  drawingTop: AnyRecord | null;
  rear: AnyRecord | null;
  /** The rear photo the device is drawn as, when it asks for it and the type has positions. */
  rearImage: { assetId: string; aspect: number } | null;
}

export function getEffectivePorts(device: Device, type: DeviceType): Port[] {
  if (Array.isArray(device.customPorts)) return device.customPorts;
  return Array.isArray(type.ports) ? type.ports : [];
}

function typePortIds(type: DeviceType): Set<string> {
  return new Set(Array.isArray(type.ports) ? type.ports.map((port) => port.id) : []);
}

/** The type of one placed device: its own custom fields first, then the type's, then defaults. */
export function getEffectiveDeviceType(device: Device): EffectiveDeviceType {
  const type = getDeviceType(device.typeId);
  const color = device.customColor ?? type.color;
  let ports = getEffectivePorts(device, type);
  let rearImage: EffectiveDeviceType["rearImage"] = null;
  if (device.showRearImage === true) {
    const ownIds = typePortIds(type);
    const rear = rearImageAnchors(type.images, ownIds);
    if (rear) {
      ports = ports.map((port) => {
        const anchor = ownIds.has(port.id) ? rear.anchors.get(port.id) : undefined;
        return anchor ? { ...port, imageAnchor: anchor } : port;
      });
      rearImage = { assetId: rear.assetId, aspect: rear.aspect };
    }
  }
  return {
    ...type,
    width: device.customWidth ?? type.width,
    height: device.customHeight ?? type.height,
    partNumber: device.customPartNumber ?? type.partNumber,
    manufacturer: device.customManufacturer ?? type.manufacturer,
    model: device.customModel ?? type.model,
    description: device.customDescription ?? type.description,
    color,
    textColor: device.customTextColor ?? type.textColor ?? readableTextColor(color),
    icon: device.customIcon ?? type.icon,
    borderColor: device.customBorderColor ?? type.borderColor ?? "rgba(255,255,255,0.35)",
    borderWidth: device.customBorderWidth ?? type.borderWidth ?? 1,
    ru: device.customRu ?? type.ru ?? 0,
    wattsMax: device.customWattsMax ?? type.wattsMax ?? 0,
    poeSupplyWatts: device.customPoeSupplyWatts ?? type.poeSupplyWatts,
    poeDrawWatts: device.customPoeDrawWatts ?? type.poeDrawWatts,
    physicalWidthMm: device.customPhysicalWidthMm ?? type.physicalWidthMm,
    physicalHeightMm: device.customPhysicalHeightMm ?? type.physicalHeightMm,
    physicalDepthMm: device.customPhysicalDepthMm ?? type.physicalDepthMm,
    source: device.source ?? type.source ?? null,
    drawing: stripStardrawGraphics<AnyRecord | null | undefined>(device.customDrawing) ?? type.drawing ?? null,
    drawingTop: device.customDrawingTop ?? type.drawingTop ?? null,
    rear: device.customRear ?? type.rear ?? null,
    ports,
    rearImage,
  };
}

const effectiveCache = new WeakMap<Device, { version: number; epoch: number; type: EffectiveDeviceType }>();

/** `getEffectiveDeviceType`, remembered per device object while the library and snapshots hold. */
export function getEffectiveDeviceTypeCached(device: Device): EffectiveDeviceType {
  const version = libraryStore.getVersion();
  const cached = effectiveCache.get(device);
  if (cached && cached.version === version && cached.epoch === fallbackEpoch) return cached.type;
  const type = getEffectiveDeviceType(device);
  effectiveCache.set(device, { version, epoch: fallbackEpoch, type });
  return type;
}

export function getEffectiveRu(device: Device): number {
  const ru = getEffectiveDeviceTypeCached(device).ru;
  return Number.isFinite(ru) ? Math.max(0, ru) : 0;
}

/** Whether the device's type has a rear photo with a position for one of its own ports. */
export function rearImageAvailable(device: Device): boolean {
  const type = getDeviceType(device.typeId);
  return rearImageAnchors(type.images, typePortIds(type)) !== null;
}

/** The device patch that drops its own drawing of a face, so the library's shows again. */
export function libraryDrawingRefreshPatch(face: string): { customDrawing: null } | { customDrawingTop: null } {
  return face === "top" ? { customDrawingTop: null } : { customDrawing: null };
}

// Custom types and overrides, kept by the library store.

let customList: { entries: readonly LibraryListEntry[]; types: readonly DeviceType[] } | null = null;

/** Every custom type; the same array until the stored custom types change. */
export function listCustomDeviceTypes(): readonly DeviceType[] {
  const entries = libraryStore.list(CUSTOM_KIND);
  if (customList?.entries !== entries) customList = { entries, types: entries.map((entry) => entry.data as DeviceType) };
  return customList.types;
}

export function getCustomDeviceType(id: string): DeviceType | undefined {
  return libraryStore.get(CUSTOM_KIND, id) as DeviceType | undefined;
}

function withoutImageAnchors<T extends AnyRecord>(record: T): T {
  return Array.isArray(record.ports) ? { ...record, ports: stripImageAnchors(record.ports as Port[]) } : record;
}

export function saveCustomDeviceType(type: DeviceType): boolean {
  return libraryStore.put(CUSTOM_KIND, type.id, withoutImageAnchors(type));
}

export function getDeviceTypeOverride(id: string): Partial<DeviceType> | undefined {
  return libraryStore.get(OVERRIDE_KIND, id);
}

/** Merges the patch (shallow) into the stored override of a built-in type. */
export function saveDeviceTypeOverride(id: string, patch: Partial<DeviceType>): boolean {
  return libraryStore.put(OVERRIDE_KIND, id, withoutImageAnchors({ ...getDeviceTypeOverride(id), ...patch }));
}

export function removeDeviceTypeOverride(id: string): void {
  libraryStore.remove(OVERRIDE_KIND, id);
}

/** The product photos a library type shows: its live record's (the override over a built-in). */
export function getLibraryTypeImages(id: string): unknown {
  return getLiveDeviceType(id)?.images;
}

/**
 * Stores a library type's product photos: into the custom type itself, or into the override of a
 * built-in one. False for an id the library does not know.
 */
export function saveLibraryTypeImages(id: string, images: LibraryImages | undefined): boolean {
  const custom = isLibraryTypeId(id) ? undefined : getCustomDeviceType(id);
  if (custom) {
    const next: DeviceType = { ...custom };
    if (images) next.images = { ...images };
    else delete next.images;
    return saveCustomDeviceType(next);
  }
  if (!isLibraryTypeId(id)) return false;
  const override: AnyRecord = { ...getDeviceTypeOverride(id) };
  if (images) override.images = { ...images };
  else delete override.images;
  return libraryStore.put(OVERRIDE_KIND, id, withoutImageAnchors(override));
}
