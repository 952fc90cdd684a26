// The left panel's device lists: the switches by zone with their links and free LAN jacks, the
// other devices with free LAN ports ("Da assegnare"), and the recently unplugged ones.
import { memo, useMemo, type PointerEvent as ReactPointerEvent, type ReactNode } from "react";
import { translate, translatePlural } from "../../i18n";
import { arePortsCompatible } from "../../library/signalTypes";
import type { Floor, Zone } from "../../model/catalogRecords";
import type { Device, Port } from "../../model/records";
import type { JackRef } from "../../utils/ioMapping";
import { compareNatural } from "../../utils/naturalOrder";
import { resolvedDeviceZoneKey, zoneRows, type ZoneRow } from "../../utils/zones";
import { WindowedRows } from "../WindowedRows";
import { Jack } from "./Jack";
import type { PortModel } from "./portModel";

export interface DeviceGroup {
  key: string;
  title: string;
  devices: Device[];
}

/** The devices by zone: zones by name, "Senza zona" last; titles are floor code and zone. */
export function groupByZone(devices: readonly Device[], zones: readonly Zone[], floors: readonly Floor[], firstKey: string | null = null): DeviceGroup[] {
  const rows = zoneRows(devices, zones);
  const rowOf = new Map<string, ZoneRow>(rows.map((row) => [row.key, row]));
  const groups = new Map<string, DeviceGroup>();
  for (const device of devices) {
    const key = resolvedDeviceZoneKey(device, zones);
    const row = rowOf.get(key);
    const name = row && row.name !== "" ? row.name : "";
    let group = groups.get(key);
    if (!group) {
      const floor = row?.floor ? floors.find((entry) => entry.name === row.floor) : undefined;
      const code = typeof floor?.code === "string" && floor.code !== "" ? floor.code : (row?.floor ?? "");
      groups.set(key, (group = { key, title: name === "" ? translate("Senza zona") : code ? `${code} · ${name}` : name, devices: [] }));
    }
    group.devices.push(device);
  }
  return [...groups.values()].sort((a, b) => {
    if (firstKey !== null && (a.key === firstKey) !== (b.key === firstKey)) return a.key === firstKey ? -1 : 1;
    const aNone = a.title === translate("Senza zona");
    const bNone = b.title === translate("Senza zona");
    if (aNone !== bNone) return aNone ? 1 : -1;
    return compareNatural(a.title, b.title);
  });
}

/** A device's ports without any cable end that can take a LAN cable. */
export function freeLanPorts(device: Device, model: PortModel): Port[] {
  return model.portsOf(device).filter((port) => model.isFree(device.id, port.id) && arePortsCompatible(port.type, "lan"));
}

interface JackStripProps {
  device: Device;
  ports: readonly Port[];
  model: PortModel;
  light: boolean;
  onPress(event: ReactPointerEvent, jack: JackRef): void;
}

export function FreeJacks({ device, ports, model, light, onPress }: JackStripProps) {
  return (
    <div className="io-free-jacks">
      {ports.map((port) => (
        <Jack
          key={port.id}
          jack={{ deviceId: device.id, portId: port.id, type: port.type }}
          label={port.label}
          status={model.statusOf(device, port)}
          light={light}
          title={port.label}
          ring={null}
          onPress={onPress}
        />
      ))}
    </div>
  );
}

export interface SwitchListProps {
  groups: readonly DeviceGroup[];
  model: PortModel;
  selectedId: string | null;
  light: boolean;
  onSelect(deviceId: string): void;
  onPress(event: ReactPointerEvent, jack: JackRef): void;
}

type ListRow = { kind: "group"; group: DeviceGroup } | { kind: "device"; device: Device };

/** The groups as one list of rows: each group's title, then its devices. */
function listRows(groups: readonly DeviceGroup[]): ListRow[] {
  return groups.flatMap((group): ListRow[] => [{ kind: "group", group }, ...group.devices.map((device): ListRow => ({ kind: "device", device }))]);
}

/**
 * Devices grouped by zone, one card each. A large project lists hundreds of switches with thousands
 * of free jacks: only the cards near the viewport are drawn.
 */
export function DeviceGroupList({ groups, role, card }: { groups: readonly DeviceGroup[]; role: string; card(device: Device): ReactNode }) {
  const rows = useMemo(() => listRows(groups), [groups]);
  return (
    <table className="io-device-list" data-role={role}>
      <WindowedRows
        rows={rows}
        columns={1}
        rowHeightGuess={120}
        render={(row) => (
          <tr key={row.kind === "group" ? `group:${row.group.key}` : row.device.id}>
            <td>{row.kind === "group" ? <h5>{row.group.title}</h5> : card(row.device)}</td>
          </tr>
        )}
      />
    </table>
  );
}

/** Drawn again only when its own inputs change. */
export const SwitchList = memo(function SwitchList({ groups, model, selectedId, light, onSelect, onPress }: SwitchListProps) {
  if (groups.length === 0) {
    return <p className="muted">{translate("Nessun dispositivo di rete nel progetto. Aggiungine uno dalla libreria nella vista System Schematic (categoria \"Rete\").")}</p>;
  }
  const card = (device: Device) => {
    const type = model.typeOf(device);
    const ports = model.portsOf(device).filter((port) => port.type !== "power");
    const code = (typeof device.uniqueCode === "string" && device.uniqueCode) || type.partNumber || "";
    const linked = new Map<string, number>();
    for (const port of ports) {
      const peerId = model.linkAt(device.id, port.id)?.peerDeviceId;
      const peer = peerId ? model.byId.get(peerId) : undefined;
      if (peer && peer.id !== device.id && model.switchIds.has(peer.id)) linked.set(peer.label, (linked.get(peer.label) ?? 0) + 1);
    }
    return (
      <div className={`io-switch-card${device.id === selectedId ? " selected" : ""}`} data-role="io-switch-card" data-device-id={device.id} onClick={() => onSelect(device.id)}>
        <div className="io-switch-head">
          <span className="io-dot" style={{ background: type.color ?? "#334155" }} />
          <strong>{device.label}</strong>
          {code && <span className="muted">{code}</span>}
          <span className="muted">{translatePlural(ports.length, "{n} porta", "{n} porte")}</span>
        </div>
        {[...linked].map(([label, count]) => (
          <div key={label} className="muted">
            ⇄ {label}
            {count > 1 ? ` ×${count}` : ""}
          </div>
        ))}
        <FreeJacks device={device} ports={freeLanPorts(device, model)} model={model} light={light} onPress={onPress} />
      </div>
    );
  };
  return <DeviceGroupList groups={groups} role="io-switch-list" card={card} />;
});
