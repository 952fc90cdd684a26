// The wiring copy planner: the cables inside one zone replicated onto the matching devices of
// another zone (matched by type), each end on a free port of the same signal type, direction and
// connector, the nearest in number when the same port is taken. All or nothing: one blocking skip
// and nothing is copied.
import { translate } from "../i18n";
import { getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import { connectorKey } from "../library/portFaces";
import type { PortTypeTable } from "../library/signalTypes";
import type { PhysicalCableType, Zone } from "../model/catalogRecords";
import type { CableCodeTemplate, Connection, Device, Port } from "../model/records";
import { codeForNewConnection, existingCodesOf } from "./cableCodeTemplates";
import { newCableZones } from "./cableCodes";
import { portKey, usedPortKeys } from "./endpoints";
import { portDisplayNames } from "./portDisplay";
import { resolvedDeviceZoneKey, resolveZoneKey } from "./zones";

export interface PlannedCable {
  fromDeviceId: string;
  fromPortId: string;
  toDeviceId: string;
  toPortId: string;
  type: string;
  physicalCableTypeId: string | null;
  fromZone: string;
  toZone: string;
  fromZoneId?: string | null;
  toZoneId?: string | null;
  sourceConnectionId: string;
  externalFrom: boolean;
  externalTo: boolean;
  fromPortMoved: boolean;
  toPortMoved: boolean;
  code?: string;
}

export interface SkippedCable {
  connection: Connection;
  reason: string;
  blocking: boolean;
}

export interface WiringCopyPlan {
  creatable: PlannedCable[];
  skipped: SkippedCable[];
  blocked: SkippedCable[];
  ok: boolean;
}

export interface WiringCopyOptions {
  settings?: { cableCodeTemplate?: CableCodeTemplate | null };
  cableTypes?: readonly PhysicalCableType[];
  signalTypes: PortTypeTable;
  /** The ports of a placed device (its effective type's by default). */
  portsOf?: (device: Device) => readonly Port[];
}

const portsOfDevice = (device: Device) => getEffectiveDeviceTypeCached(device).ports;

/** The port's number: its label when only digits, else the trailing digits of its display name. */
function portNumber(port: Port, display: string): number | null {
  const label = typeof port.label === "string" ? port.label.trim() : "";
  if (/^\d+$/.test(label)) return Number(label);
  const trailing = /(\d+)\s*$/.exec(display);
  return trailing ? Number(trailing[1]) : null;
}

const deviceName = (device: Device) => {
  const code = typeof device.uniqueCode === "string" ? device.uniqueCode.trim() : "";
  return code || device.label || getEffectiveDeviceTypeCached(device).name || translate("dispositivo");
};

export function planWiringCopy(
  devices: readonly Device[],
  connections: readonly Connection[],
  sourceKey: string,
  targetKey: string,
  zones: readonly Zone[],
  options: WiringCopyOptions,
): WiringCopyPlan {
  const portsOf = options.portsOf ?? portsOfDevice;
  const byId = new Map(devices.map((device) => [device.id, device]));
  const zoneOf = (device: Device) => resolvedDeviceZoneKey(device, zones);
  const ofZone = (key: string) => {
    const byType = new Map<string, Device[]>();
    for (const device of devices) {
      if (zoneOf(device) !== key) continue;
      const list = byType.get(device.typeId);
      if (list) list.push(device);
      else byType.set(device.typeId, [device]);
    }
    return byType;
  };
  const source = ofZone(sourceKey);
  const target = ofZone(targetKey);
  const sourceLabel = resolveZoneKey(sourceKey, zones).label;
  const targetLabel = resolveZoneKey(targetKey, zones).label;
  const used = usedPortKeys(connections);
  const codes = existingCodesOf(connections);
  const template = options.settings?.cableCodeTemplate ?? null;
  const plan: WiringCopyPlan = { creatable: [], skipped: [], blocked: [], ok: true };
  const skip = (connection: Connection, reason: string, blocking = false) => {
    const entry = { connection, reason, blocking };
    plan.skipped.push(entry);
    if (blocking) {
      plan.blocked.push(entry);
      plan.ok = false;
    }
  };

  type End = { device: Device; port: Port; external: boolean; moved: boolean } | { skip: string; blocking: boolean };
  const mapEnd = (deviceId: string | null, portId: string | null): End => {
    const device = deviceId === null ? undefined : byId.get(deviceId);
    if (!device) return { skip: translate("il dispositivo di origine non esiste più"), blocking: false };
    const port = portsOf(device).find((entry) => entry.id === portId);
    if (!port) return { skip: translate("la porta di origine non esiste più: impossibile trovare una porta compatibile"), blocking: true };
    if (zoneOf(device) !== sourceKey) return { device, port, external: true, moved: false };
    if ((source.get(device.typeId) ?? []).length !== 1) return { skip: translate('più di un dispositivo dello stesso tipo in "{0}" — non è chiaro quale replicare', [sourceLabel]), blocking: false };
    const matches = target.get(device.typeId) ?? [];
    if (matches.length !== 1) return { skip: translate('"{0}" non ha esattamente un dispositivo corrispondente per questo cavo', [targetLabel]), blocking: false };
    const twin = matches[0]!;
    const chosen = choosePort(twin, port, device);
    if (!chosen) return { skip: translate('nessuna porta libera di tipo "{0}" su "{1}": il cavo non può essere copiato', [port.type, deviceName(twin)]), blocking: true };
    return { device: twin, port: chosen, external: false, moved: chosen.id !== port.id };
  };

  const choosePort = (twin: Device, wanted: Port, original: Device): Port | null => {
    const explicit = (port: Port) => typeof port.connector === "string" && port.connector !== "";
    const wantedKey = connectorKey(wanted, options.signalTypes);
    const qualifies = (port: Port) =>
      port.type === wanted.type &&
      (port.direction ?? null) === (wanted.direction ?? null) &&
      (!(explicit(port) || explicit(wanted)) || connectorKey(port, options.signalTypes) === wantedKey) &&
      !used.has(portKey(twin.id, port.id));
    const ports = portsOf(twin);
    const same = ports.find((port) => port.id === wanted.id);
    if (same && qualifies(same)) return same;
    const wantedDisplay = portDisplayNames(portsOf(original)).find((entry) => entry.id === wanted.id)?.display ?? "";
    const number = portNumber(wanted, wantedDisplay);
    if (number === null) return null;
    let best: { port: Port; distance: number; number: number; index: number } | null = null;
    const names = new Map(portDisplayNames(ports).map((entry) => [entry.id, entry.display]));
    ports.forEach((port, index) => {
      if (!qualifies(port)) return;
      const own = portNumber(port, names.get(port.id) ?? "");
      if (own === null) return;
      const distance = Math.abs(own - number);
      if (!best || distance < best.distance || (distance === best.distance && own < best.number)) best = { port, distance, number: own, index };
    });
    return (best as { port: Port } | null)?.port ?? null;
  };

  for (const connection of connections) {
    const ends = [connection.fromDeviceId, connection.toDeviceId, ...(connection.toEndpoints ?? []).map((branch) => branch.deviceId)];
    if (!ends.some((id) => typeof id === "string" && byId.has(id) && zoneOf(byId.get(id)!) === sourceKey)) continue;
    if (Array.isArray(connection.toEndpoints) && connection.toEndpoints.length > 0) {
      skip(connection, translate("cavo diviso (con diramazioni): non viene copiato, ricrealo a mano"));
      continue;
    }
    const from = mapEnd(connection.fromDeviceId, connection.fromPortId);
    if ("skip" in from) {
      skip(connection, from.skip, from.blocking);
      continue;
    }
    // The first end's port counts as taken while the second is chosen.
    used.add(portKey(from.device.id, from.port.id));
    const to = mapEnd(connection.toDeviceId, connection.toPortId);
    used.delete(portKey(from.device.id, from.port.id));
    if ("skip" in to) {
      skip(connection, to.skip, to.blocking);
      continue;
    }
    if (from.device.id === to.device.id) {
      skip(connection, translate("lo stesso dispositivo di destinazione corrisponde a entrambi i capi"));
      continue;
    }
    const zonesOfCable = newCableZones({ fromDeviceId: from.device.id, toDeviceId: to.device.id }, devices, null, zones);
    const planned: PlannedCable = {
      fromDeviceId: from.device.id,
      fromPortId: from.port.id,
      toDeviceId: to.device.id,
      toPortId: to.port.id,
      type: connection.type,
      physicalCableTypeId: connection.physicalCableTypeId ?? null,
      ...zonesOfCable,
      sourceConnectionId: connection.id,
      externalFrom: from.external,
      externalTo: to.external,
      fromPortMoved: from.moved,
      toPortMoved: to.moved,
    };
    if (template) {
      const draft: Connection = { id: "", ...planned, code: "" };
      const result = codeForNewConnection({ template, connection: draft, existingCodes: codes, devices, zonesCatalog: zones, cableTypes: options.cableTypes ?? [] });
      if (!result.ok) {
        const message = result.message.replace(translate("Impossibile creare il cavo:"), translate("Impossibile copiare il cavo:"));
        skip(connection, message.trim() || translate("impossibile generare la sigla per questo cavo"), true);
        continue;
      }
      planned.code = result.code;
      codes.add(result.code);
    }
    used.add(portKey(planned.fromDeviceId, planned.fromPortId));
    used.add(portKey(planned.toDeviceId, planned.toPortId));
    plan.creatable.push(planned);
  }
  return plan;
}
