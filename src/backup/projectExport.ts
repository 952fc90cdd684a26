// The JSON export: the project document as saved, with the definitions of the types it uses, so a
// reader elsewhere sees what each type id meant here.
import { accessoryTypeManifest } from "../library/accessoryTypes";
import { getLiveDeviceType } from "../library/deviceLibrary";
import type { ProjectBundle } from "../model/bundle";
import { isRecord, type AnyRecord } from "../model/records";

const recordsOf = (value: unknown): AnyRecord[] => (Array.isArray(value) ? value.filter(isRecord) : []);

/**
 * Each type id used by a device, a rack accessory or a DIN accessory, once, with its definition:
 * the live library's type, else the document's own snapshot of it; an id neither knows is left out.
 */
export function buildDeviceTypeManifest(document: AnyRecord | ProjectBundle): Record<string, unknown> {
  const snapshots = new Map<string, AnyRecord>();
  for (const snapshot of recordsOf(document.deviceTypeFallbacks)) {
    if (typeof snapshot.id === "string" && !snapshots.has(snapshot.id)) snapshots.set(snapshot.id, snapshot);
  }
  const manifest: Record<string, unknown> = {};
  for (const { typeId } of recordsOf(document.devices)) {
    if (typeof typeId !== "string" || Object.hasOwn(manifest, typeId)) continue;
    const type = getLiveDeviceType(typeId) ?? snapshots.get(typeId);
    if (type) manifest[typeId] = type;
  }
  const accessories = accessoryTypeManifest(recordsOf(document.rackAccessories) as { typeId: string }[], recordsOf(document.dinPanelAccessories) as { typeId: string }[]);
  for (const [id, type] of Object.entries(accessories)) if (!Object.hasOwn(manifest, id)) manifest[id] = type;
  return manifest;
}

/** The file's text: the document with its manifest, indented by two spaces. */
export function projectExportText(document: AnyRecord | ProjectBundle): string {
  return JSON.stringify({ ...document, deviceTypeManifest: buildDeviceTypeManifest(document) }, null, 2);
}
