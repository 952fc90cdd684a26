// Rack and DIN accessory types as a project sees them: the built-in catalogues, rack accessory
// types changed through the user library (kind `rack_accessory_type_override`), what a carrier
// takes, and the rack's cap style.
import {
  DIN_ACCESSORY_TYPES,
  RACK_ACCESSORY_CATALOGUE,
  RACK_CAP_STYLES,
  type DinAccessoryType,
  type RackAccessoryType,
  type RackCapStyle,
} from "../data/accessoryCatalogues";
import { isRecord, type AnyRecord, type DeviceType, type DinAccessory, type RackAccessory } from "../model/records";
import { libraryStore, type LibraryListEntry } from "./libraryStore";

const OVERRIDE_KIND = "rack_accessory_type_override";

const CATALOGUE = new Map(RACK_ACCESSORY_CATALOGUE.map((entry) => [entry.type.id, entry]));

export function isRackAccessoryTypeId(id: string): boolean {
  return CATALOGUE.has(id);
}

let cached: { overrides: readonly LibraryListEntry[]; types: readonly RackAccessoryType[]; byId: Map<string, RackAccessoryType> } | null = null;

function effectiveTypes() {
  const overrides = libraryStore.list(OVERRIDE_KIND);
  if (cached?.overrides === overrides) return cached;
  const byOverride = new Map(overrides.map((entry) => [entry.id, entry.data]));
  const types = RACK_ACCESSORY_CATALOGUE.map(({ type }) => {
    const override = byOverride.get(type.id);
    return override ? ({ ...type, ...override, id: type.id }) : type;
  });
  cached = { overrides, types, byId: new Map(types.map((type) => [type.id, type])) };
  return cached;
}

/** The ten rack accessory types with the user's changes; the same array until those change. */
export function getRackAccessoryTypes(): readonly RackAccessoryType[] {
  return effectiveTypes().types;
}

/** The built-in type merged with its override; null for an id outside the catalogue. */
export function getRackAccessoryType(id: string): RackAccessoryType | null {
  return effectiveTypes().byId.get(id) ?? null;
}

export function getRackAccessoryTypeOverride(id: string): AnyRecord | undefined {
  return libraryStore.get(OVERRIDE_KIND, id);
}

/** Merges the patch into the type's override; ids outside the catalogue are refused. */
export function saveRackAccessoryTypeOverride(id: string, patch: AnyRecord): boolean {
  if (!CATALOGUE.has(id) || !isRecord(patch)) return false;
  const { id: _id, ...members } = patch;
  return libraryStore.put(OVERRIDE_KIND, id, { ...getRackAccessoryTypeOverride(id), ...members });
}

/** Back to the catalogue's type, for every instance in every project that uses this library. */
export function removeRackAccessoryTypeOverride(id: string): void {
  libraryStore.remove(OVERRIDE_KIND, id);
}

/** Calls `listener` when the rack accessory types change (not for other library changes). */
export function subscribeRackAccessoryTypes(listener: () => void): () => void {
  let seen = libraryStore.list(OVERRIDE_KIND);
  return libraryStore.subscribe(() => {
    const now = libraryStore.list(OVERRIDE_KIND);
    if (now === seen) return;
    seen = now;
    listener();
  });
}

export interface RackAccessoryPaletteEntry {
  typeId: string;
  ru: number;
  outletCount?: number;
  /** The type's name and the size ("Cassetto 2U", "Ciabatta 8p"), shown as it is. */
  name: string;
}

/** A placed variant's label: the type's name and its units ("Cassetto 2U") or outlets ("Ciabatta 8p"). */
export function rackAccessoryVariantName(typeName: string, ru: number, outletCount?: number): string {
  return outletCount !== undefined ? `${typeName} ${outletCount}p` : `${typeName} ${ru}U`;
}

/** What the rack view offers to place: each type in each of its sizes, power strips per outlets. */
export function rackAccessoryPalette(): RackAccessoryPaletteEntry[] {
  return RACK_ACCESSORY_CATALOGUE.flatMap(({ type: { id }, sizesU, outletCounts }) => {
    const name = getRackAccessoryType(id)!.name;
    if (outletCounts) return outletCounts.map((outletCount) => ({ typeId: id, ru: 1, outletCount, name: rackAccessoryVariantName(name, 1, outletCount) }));
    return sizesU.map((ru) => ({ typeId: id, ru, name: rackAccessoryVariantName(name, ru) }));
  });
}

/** The instance's type with the drawing it shows: its own, else the type's, else none. */
export function effectiveRackAccessoryType(instance: Pick<RackAccessory, "typeId"> & { customDrawing?: unknown }): (RackAccessoryType & { drawing: unknown }) | null {
  const type = getRackAccessoryType(instance.typeId);
  if (!type) return null;
  const own = instance.customDrawing;
  return { ...type, drawing: own !== undefined && own !== null ? own : (type.drawing ?? null) };
}

const DIN_BY_ID = new Map(DIN_ACCESSORY_TYPES.map((type) => [type.id, type]));

export function getDinAccessoryType(id: string): DinAccessoryType | null {
  return DIN_BY_ID.get(id) ?? null;
}

const measured = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/**
 * Whether a device goes on or into a carrier: never onto an accessory that holds none; always
 * when the carrier sets no capacity or the device gives no measures; otherwise each measure given
 * on both sides must fit.
 */
export function deviceFitsCarrier(
  device: Pick<DeviceType, "physicalWidthMm" | "physicalDepthMm">,
  carrier: Pick<RackAccessoryType, "holdsDevices" | "capacityWidthMm" | "capacityDepthMm">,
): boolean {
  if (!carrier.holdsDevices) return false;
  if (!measured(carrier.capacityWidthMm) && !measured(carrier.capacityDepthMm)) return true;
  const width = device.physicalWidthMm;
  const depth = device.physicalDepthMm;
  if (!measured(width) && !measured(depth)) return true;
  if (measured(width) && measured(carrier.capacityWidthMm) && width > carrier.capacityWidthMm) return false;
  if (measured(depth) && measured(carrier.capacityDepthMm) && depth > carrier.capacityDepthMm) return false;
  return true;
}

/** The accessory part of an export's type manifest: each used type id once, unknown ids left out. */
export function accessoryTypeManifest(
  rackAccessories: readonly Pick<RackAccessory, "typeId">[],
  dinAccessories: readonly Pick<DinAccessory, "typeId">[],
): Record<string, RackAccessoryType | DinAccessoryType> {
  const manifest: Record<string, RackAccessoryType | DinAccessoryType> = {};
  for (const { typeId } of rackAccessories) {
    const type = typeof typeId === "string" && !Object.hasOwn(manifest, typeId) ? getRackAccessoryType(typeId) : null;
    if (type) manifest[typeId] = type;
  }
  for (const { typeId } of dinAccessories) {
    const type = typeof typeId === "string" && !Object.hasOwn(manifest, typeId) ? getDinAccessoryType(typeId) : null;
    if (type) manifest[typeId] = type;
  }
  return manifest;
}

/** The rack's cap style; absent or unknown is the plain one. */
export function rackCapStyle(rack: { capStyle?: unknown }): RackCapStyle {
  return RACK_CAP_STYLES.find((style) => style.id === rack.capStyle) ?? RACK_CAP_STYLES[0]!;
}
