// Older projects kept network data on the device itself: MACs, addresses and a host name in its
// field data, and a VLAN on custom ports. Every load turns them into network records, once: the
// old fields are removed as they are moved, so a migrated project loads unchanged.
import { translate } from "../../i18n";
import type { ProjectBundle } from "../../model/bundle";
import { isList } from "../../model/lists";
import { isRecord, storedText, type AnyRecord, type Device, type NetworkInterfaceRecord, type Port, type SwitchPortRecord } from "../../model/records";
import { newInterfaceFields, newSwitchPort } from "./records";

const LEGACY_FIELDS = ["macAddresses", "ipAddresses", "hostname"] as const;

function texts(value: unknown): string[] {
  const list = Array.isArray(value) ? value : [value];
  return list.filter((item): item is string => typeof item === "string").map((item) => item.trim()).filter((item) => item !== "");
}

function addressFields(address: string): AnyRecord {
  const slash = address.indexOf("/");
  if (slash < 0) return { observedIp: address };
  return { observedIp: address.slice(0, slash).trim(), notes: translate("Valore di campo originale: {0}", [address]) };
}

/** The interfaces made of one device's field data. */
function interfacesOf(device: Device, fieldData: AnyRecord, takenIds: Set<string>): NetworkInterfaceRecord[] {
  const macs = texts(fieldData.macAddresses);
  const addresses = texts(fieldData.ipAddresses);
  const hostname = texts(fieldData.hostname)[0] ?? "";
  const single = macs.length <= 1 && addresses.length <= 1;
  let drafts: AnyRecord[];
  if (single) {
    if (macs.length === 0 && addresses.length === 0 && hostname === "") return [];
    drafts = [{ name: translate("Rete"), mac: macs[0] ?? "", hostname, ...(addresses[0] ? addressFields(addresses[0]) : {}) }];
  } else {
    drafts = [...macs.map((mac) => ({ mac })), ...addresses.map(addressFields)].map((fields, i) => ({
      ...fields,
      name: translate("Importata {0}", [String(i + 1)]),
      hostname: i === 0 ? hostname : "",
    }));
  }
  return drafts.map((fields, i) => {
    let n = i + 1;
    while (takenIds.has(`nif-m-${device.id}-${n}`)) n += 1;
    const id = `nif-m-${device.id}-${n}`;
    takenIds.add(id);
    return { id, deviceId: device.id, ...newInterfaceFields(), ...fields, updatedAt: null, updatedBy: null, legacy: { source: "field-data", ambiguous: !single } };
  });
}

function withoutKeys(record: AnyRecord, keys: readonly string[]): AnyRecord {
  const next = { ...record };
  for (const key of keys) delete next[key];
  return next;
}

const hasVlan = (port: unknown): port is Port => isRecord(port) && storedText(port.vlan).trim() !== "";

export function migrateLegacyNetwork<B extends Pick<ProjectBundle, "devices" | "networkInterfaces" | "switchPorts" | "subnets">>(bundle: B): B {
  const needsWork = bundle.devices.some(
    (device) =>
      (isRecord(device.fieldData) && LEGACY_FIELDS.some((key) => Object.hasOwn(device.fieldData as AnyRecord, key))) ||
      (Array.isArray(device.customPorts) && device.customPorts.some(hasVlan)),
  );
  const lists = {
    networkInterfaces: isList(bundle.networkInterfaces) ? bundle.networkInterfaces : [],
    subnets: isList(bundle.subnets) ? bundle.subnets : [],
    switchPorts: isList(bundle.switchPorts) ? bundle.switchPorts : [],
  };
  if (!needsWork) {
    const complete = lists.networkInterfaces === bundle.networkInterfaces && lists.subnets === bundle.subnets && lists.switchPorts === bundle.switchPorts;
    return complete ? bundle : { ...bundle, ...lists };
  }
  const takenIds = new Set(lists.networkInterfaces.map((iface) => String(iface.id)));
  const interfaces: NetworkInterfaceRecord[] = [...lists.networkInterfaces];
  const switchPorts: SwitchPortRecord[] = [...lists.switchPorts];
  const documented = new Set(switchPorts.map((record) => `${String(record.deviceId)}\u0000${String(record.portId)}`));
  const devices = bundle.devices.map((device) => {
    let next = device;
    const fieldData = isRecord(device.fieldData) ? device.fieldData : null;
    if (fieldData && LEGACY_FIELDS.some((key) => Object.hasOwn(fieldData, key))) {
      interfaces.push(...interfacesOf(device, fieldData, takenIds));
      next = { ...next, fieldData: withoutKeys(fieldData, LEGACY_FIELDS) };
    }
    if (Array.isArray(device.customPorts) && device.customPorts.some(hasVlan)) {
      for (const port of device.customPorts.filter(hasVlan)) {
        const key = `${device.id}\u0000${port.id}`;
        if (documented.has(key)) continue;
        documented.add(key);
        switchPorts.push({ ...newSwitchPort(device.id, port.id), mode: "access", untaggedVlanId: String(port.vlan).trim() });
      }
      next = { ...next, customPorts: device.customPorts.map((port) => (hasVlan(port) ? (withoutKeys(port, ["vlan"]) as Port) : port)) };
    }
    return next;
  });
  return { ...bundle, ...lists, devices, networkInterfaces: interfaces, switchPorts };
}
