// Load-time normalisation: any stored, downloaded or restored document becomes a complete, valid
// ProjectBundle before it enters the reducer and the catalog stores. A value of the wrong kind
// loads as its key's empty value and list entries that are not records are dropped, so no view
// ever meets `devices: null`. Valid input keeps its identity, list by list and record by record.
import type { Zone } from "./catalogRecords";
import {
  DEFAULT_TRICICLO_BLOCK_SIZE,
  defaultCodeFormat,
  type CableNumberingMode,
  type ProjectBundle,
} from "./bundle";
import { normalizeDrawingRecord } from "./drawingRecords";
import { normalizeLifecycle } from "./lifecycle";
import { mapList } from "./lists";
import { isRecord, type CodeFormatPart, type Device, type TypeSnapshot } from "./records";
import { normalizeTitleBlock } from "./titleBlock";
import { fillZoneIds, legacyNoZoneMarkers, migrateConnectionZoneKeys, migrateDeviceZoneKeys } from "./zoneKeys";
// The one import from above this folder: every load, wherever it starts, must move older per-device
// network data into network records, and that module depends only on the model.

export interface NormalizeOptions {
  /** The zone catalog, hydrated from the same document; the document's own zones when absent. */
  zones?: readonly Zone[];
  /** Rack units of a type the live device library knows; undefined for a type it does not know. */
  liveRackUnits?: (typeId: string) => number | undefined;
  /** Turns older per-device network data into network records; the network module's migration when absent. */
  migrateLegacyNetwork?: (bundle: ProjectBundle) => ProjectBundle;
}

function listOfRecords<T>(value: unknown): readonly T[] {
  if (!Array.isArray(value)) return [];
  return (value.every(isRecord) ? value : value.filter(isRecord)) as unknown as readonly T[];
}

function codeFormatOf(value: unknown): readonly CodeFormatPart[] {
  if (!Array.isArray(value)) return defaultCodeFormat();
  const isPart = (part: unknown) => isRecord(part) && typeof part.source === "string" && typeof part.style === "string";
  return (value.every(isPart) ? value : value.filter(isPart)) as CodeFormatPart[];
}

function blockSizeOf(value: unknown): number {
  return typeof value === "number" && Number.isInteger(value) && value > 0 ? value : DEFAULT_TRICICLO_BLOCK_SIZE;
}

function numberingModeOf(value: unknown): CableNumberingMode {
  return value === "triciclo" ? "triciclo" : "zone";
}

/** Rack units of a device when they are known: its own override, else its type's. */
function knownRackUnits(
  device: Device,
  liveRackUnits: NormalizeOptions["liveRackUnits"],
  snapshots: () => ReadonlyMap<string, TypeSnapshot>,
): number | undefined {
  if (typeof device.customRu === "number" && Number.isFinite(device.customRu)) return device.customRu;
  if (typeof device.typeId !== "string") return undefined;
  const live = liveRackUnits?.(device.typeId);
  if (live !== undefined) return live;
  const snapshot = snapshots().get(device.typeId);
  if (!snapshot) return undefined;
  return typeof snapshot.ru === "number" ? snapshot.ru : 0;
}

/**
 * Devices that sit directly in a rack but are known to take no rack units leave the rack. Runs at
 * load and whenever the reducer changes a device's properties or rack slot.
 */
export function unrackUnmountable(
  devices: readonly Device[],
  snapshotsList: readonly TypeSnapshot[],
  liveRackUnits: NormalizeOptions["liveRackUnits"],
): readonly Device[] {
  // The reducer calls this on every device edit; the snapshots matter only for types the live library lacks.
  let byId: Map<string, TypeSnapshot> | null = null;
  const snapshots = () => {
    if (byId === null) {
      byId = new Map();
      for (const snapshot of snapshotsList) if (!byId.has(snapshot.id)) byId.set(snapshot.id, snapshot);
    }
    return byId;
  };
  let result: Device[] | null = null;
  devices.forEach((device, index) => {
    if (!device.rackId || device.containerId) return;
    const units = knownRackUnits(device, liveRackUnits, snapshots);
    if (units === undefined || units > 0) return;
    result ??= devices.slice();
    result[index] = { ...device, rackId: null, rackPosition: null, rackColumn: "full" };
  });
  return result ?? devices;
}

export function normalizeProjectBundle(raw: unknown, options: NormalizeOptions = {}): ProjectBundle {
  const doc = isRecord(raw) ? raw : {};
  const zones = listOfRecords<Zone>(doc.zones);
  const catalogZones = options.zones ?? zones;
  const deviceTypeFallbacks = listOfRecords<TypeSnapshot>(doc.deviceTypeFallbacks);

  const markers = legacyNoZoneMarkers(catalogZones);
  let devices = listOfRecords<Device>(doc.devices);
  devices = fillZoneIds(devices, catalogZones);
  devices = mapList(devices, (device) => migrateDeviceZoneKeys(device, markers));
  devices = unrackUnmountable(devices, deviceTypeFallbacks, options.liveRackUnits);
  const connections = mapList(listOfRecords<ProjectBundle["connections"][number]>(doc.connections), (connection) =>
    migrateConnectionZoneKeys(connection, markers),
  );

  const bundle: ProjectBundle = {
    devices,
    connections,
    rackAccessories: listOfRecords(doc.rackAccessories),
    dinPanelAccessories: listOfRecords(doc.dinPanelAccessories),
    captureWindows: listOfRecords(doc.captureWindows),
    cableNumberingMode: numberingModeOf(doc.cableNumberingMode),
    localCableTagEnabled: typeof doc.localCableTagEnabled === "boolean" ? doc.localCableTagEnabled : true,
    codeFormat: codeFormatOf(doc.codeFormat),
    cableCodeTemplate: isRecord(doc.cableCodeTemplate) ? (doc.cableCodeTemplate as ProjectBundle["cableCodeTemplate"]) : null,
    tricicloBlockSize: blockSizeOf(doc.tricicloBlockSize),
    titleBlock: normalizeTitleBlock(doc.titleBlock),
    kitInstances: listOfRecords(doc.kitInstances),
    issues: listOfRecords(doc.issues),
    attachments: listOfRecords(doc.attachments),
    networkInterfaces: listOfRecords(doc.networkInterfaces),
    subnets: listOfRecords(doc.subnets),
    switchPorts: listOfRecords(doc.switchPorts),
    lifecycle: normalizeLifecycle(doc.lifecycle, devices.length > 0 || connections.length > 0),
    auditEvents: listOfRecords(doc.auditEvents),
    revisions: listOfRecords(doc.revisions),
    deviceTypeFallbacks,
    racks: listOfRecords(doc.racks),
    zones,
    floors: listOfRecords(doc.floors),
    vlans: listOfRecords(doc.vlans),
    dinPanels: listOfRecords(doc.dinPanels),
    drawings: mapList(listOfRecords<ProjectBundle["drawings"][number]>(doc.drawings), normalizeDrawingRecord),
    deviceLayoutRoutes: listOfRecords(doc.deviceLayoutRoutes),
    deviceLayoutZones: listOfRecords(doc.deviceLayoutZones),
    deviceLayoutFloors: listOfRecords(doc.deviceLayoutFloors),
    deviceLayoutJunctions: listOfRecords(doc.deviceLayoutJunctions),
    deviceLayoutDimensions: listOfRecords(doc.deviceLayoutDimensions),
    physicalCableTypes: listOfRecords(doc.physicalCableTypes),
  };
  return options.migrateLegacyNetwork ? options.migrateLegacyNetwork(bundle) : bundle;
}
