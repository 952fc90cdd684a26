// The "Progetto · Zone" tab: the zone rows (grouped by floor) with their devices; a row's check box
// puts it in the zone filter, a row takes dropped devices, catalogue zones are renamed and deleted
// here, and devices are placed, pinned to the filtered zones and deleted.
import { useMemo, useState, type DragEvent } from "react";
import { NewNameField } from "./NewNameField";
import { translate, translatePlural } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { Device } from "../../model/records";
import { NO_ZONE_KEY } from "../../model/zoneKeys";
import { useProject } from "../../provider/ProjectProvider";
import { removeDeviceWithConfirm } from "../../project/removal";
import { isBeingEditedRemotely } from "../../provider/editIntents";
import { allZoneKeys } from "../../schematic/view";
import { useFloors, useZones } from "../../stores/hooks";
import { addZone, zoneColorOf } from "../../stores/zoneStore";
import { deleteCatalogueZone, renameCatalogueZone } from "./zoneActions";
import { compareNatural } from "../../utils/naturalOrder";
import { filteredGuestZones, groupRowsByFloor, resolveZoneKey, zoneRowsWithDevices, type ZoneRow, type ZoneRowMember } from "../../utils/zones";
import { PROJECT_DEVICE_MIME } from "../Canvas/SchematicCanvas";
import { useConfirm, useNotice } from "../ConfirmProvider";
import { WiringCopyPanel } from "./WiringCopyPanel";

const byLabel = (a: Device, b: Device) => compareNatural(a.label ?? "", b.label ?? "") || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

export function ZonesTab() {
  const project = useProject();
  const zones = useZones();
  const floors = useFloors();
  const confirm = useConfirm();
  const notice = useNotice();
  const [newZone, setNewZone] = useState("");
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());
  const [closedFloors, setClosedFloors] = useState<ReadonlySet<string>>(new Set());
  const { rows, byRowKey } = useMemo(() => zoneRowsWithDevices(project.devices, zones), [project.devices, zones]);
  const groups = useMemo(() => groupRowsByFloor(rows, floors), [rows, floors]);
  const filter = project.zoneFilter;
  const active = filter !== null && filter.length > 0;

  const create = () => {
    if (addZone(newZone) !== null) setNewZone("");
  };
  const newZoneField = <NewNameField placeholder={translate("Nome nuova zona (es. Sala Regia)")} value={newZone} onChange={setNewZone} onAdd={create} />;
  if (project.devices.length === 0 && zones.length === 0) {
    return (
      <div className="zones-tab" data-role="zones-tab">
        <p className="zones-note">{translate("Nessun dispositivo sul canvas ancora. Puoi comunque creare qui le zone del progetto in anticipo.")}</p>
        {newZoneField}
      </div>
    );
  }

  const toggleRow = (key: string) => setOpen((was) => toggled(was, key));
  const allKeys = [...rows.map((row) => row.key), ...groups.map((group) => `floor:${group.label ?? ""}`)];
  return (
    <div className="zones-tab" data-role="zones-tab">
      <div className="zones-status">
        <span>{active ? translate("Vista a zone attiva") : translate("Nessuna zona selezionata")}</span>
        <button type="button" onClick={() => project.setZoneFilter(allZoneKeys(rows))}>
          {translate("Seleziona tutte")}
        </button>
        <button type="button" onClick={() => project.setZoneFilter([])}>
          {translate("Deseleziona tutte")}
        </button>
      </div>
      {newZoneField}
      {rows.length > 1 && (
        <div className="zones-expand">
          <button type="button" onClick={() => { setOpen(new Set(rows.map((row) => row.key))); setClosedFloors(new Set()); }}>
            {translate("Espandi tutto")}
          </button>
          <button type="button" onClick={() => { setOpen(new Set()); setClosedFloors(new Set(allKeys)); }}>
            {translate("Comprimi tutto")}
          </button>
        </div>
      )}
      {groups.map((group) => {
        const floorKey = `floor:${group.label ?? ""}`;
        const closed = closedFloors.has(floorKey);
        return (
          <section key={floorKey} className="zones-floor">
            {group.label !== null && (
              <button
                type="button"
                className="zones-floor-header"
                title={closed ? translate("Espandi {0}", [group.label]) : translate("Comprimi {0}", [group.label])}
                onClick={() => setClosedFloors((was) => toggled(was, floorKey))}
              >
                {closed ? "▸" : "▾"} {group.label}
              </button>
            )}
            {!closed &&
              group.rows.map((row) => (
                <ZoneRowView
                  key={row.key}
                  row={row}
                  rows={rows}
                  members={byRowKey.get(row.key) ?? []}
                  borrowed={project.devices.filter((device) => Array.isArray(device.extraZones) && device.extraZones.includes(row.key))}
                  expanded={open.has(row.key)}
                  onToggle={() => toggleRow(row.key)}
                  confirm={confirm}
                  notice={notice}
                />
              ))}
          </section>
        );
      })}
    </div>
  );
}

function toggled(set: ReadonlySet<string>, key: string): Set<string> {
  const next = new Set(set);
  if (next.has(key)) next.delete(key);
  else next.add(key);
  return next;
}

interface ZoneRowProps {
  row: ZoneRow;
  rows: readonly ZoneRow[];
  members: readonly ZoneRowMember[];
  borrowed: readonly Device[];
  expanded: boolean;
  onToggle(): void;
  confirm: ReturnType<typeof useConfirm>;
  notice: ReturnType<typeof useNotice>;
}

function ZoneRowView({ row, rows, members, borrowed, expanded, onToggle, confirm, notice }: ZoneRowProps) {
  const project = useProject();
  const zones = useZones();
  const floors = useFloors();
  const [editing, setEditing] = useState<{ name: string; floor: string; code: string; color: string } | null>(null);
  const [copying, setCopying] = useState(false);
  const [over, setOver] = useState(false);
  const filter = project.zoneFilter;
  const inFilter = filter?.includes(row.key) ?? false;
  const catalogue = row.id !== null ? zones.find((zone) => zone.id === row.id) : undefined;
  const sorted = [...members].sort((a, b) => byLabel(a.device, b.device));
  const color = zoneColorOf(catalogue?.color);

  const toggleFilter = () => {
    const current = filter ?? [];
    project.setZoneFilter(inFilter ? current.filter((key) => key !== row.key) : [...current, row.key]);
  };
  const onDrop = (event: DragEvent) => {
    setOver(false);
    const id = event.dataTransfer.getData(PROJECT_DEVICE_MIME);
    if (!id) return;
    event.preventDefault();
    const device = project.devices.find((entry) => entry.id === id);
    if (!device) return;
    const target = resolveZoneKey(row.key === NO_ZONE_KEY ? null : row.key, zones);
    if ((device.zoneId ?? null) === target.id && (device.zone ?? "").trim() === target.name.trim()) return;
    project.setDeviceZone(id, target.name, target.id);
  };
  const commitRename = () => {
    if (!editing || !catalogue) return;
    const name = editing.name.trim();
    setEditing(null);
    if (name === "") return;
    const ids = members.filter((member) => !member.ambiguous).map((member) => member.device.id);
    renameCatalogueZone(project, catalogue, { name, floor: editing.floor, code: editing.code, color: editing.color || undefined }, ids);
  };
  const deleteZone = async () => {
    if (!catalogue) return;
    await deleteCatalogueZone(project, catalogue, row.label, { members: members.filter((member) => !member.ambiguous).map((member) => member.device), borrowed }, confirm);
  };
  const deleteDevice = async (device: Device) => {
    if (typeof device.kitInstanceId === "string") {
      await removeDeviceWithConfirm(device.id, {
        state: () => project,
        dispatch: (action) => {
          if (action.type === "REMOVE_KIT_COMPONENT") project.removeKitComponent(action.kitInstanceId, action.deviceId);
          else if (action.type === "REMOVE_KIT_INSTANCE") project.removeKitInstance(action.kitInstanceId, action.deviceIds);
          else if (action.type === "REMOVE_DEVICE") project.removeDevice(action.id);
        },
        confirm,
        notice,
        isBeingEditedRemotely,
      });
      return;
    }
    const cables = project.connections.filter((connection) =>
      [connection.fromDeviceId, connection.toDeviceId, ...(connection.toEndpoints ?? []).map((branch) => branch.deviceId)].includes(device.id),
    ).length;
    const tail = cables === 0 ? "" : ` ${translatePlural(cables, "Verrà rimosso anche il suo collegamento.", "Verranno rimossi anche i suoi {n} collegamenti.")}`;
    if ((await confirm(translate('Eliminare "{0}" dal progetto?{1}', [device.label || device.id, tail]))) === true) project.removeDevice(device.id);
  };
  const pinned = (device: Device) => (filter ?? []).some((key) => device.extraZones?.includes(key));
  const member = (device: Device, ambiguous: boolean, borrowedFrom: string | null) => {
    const type = getEffectiveDeviceTypeCached(device);
    return (
      <li
        key={`${borrowedFrom === null ? "m" : "b"}-${device.id}`}
        className={`zones-device${borrowedFrom !== null ? " is-borrowed" : ""}`}
        draggable
        data-project-device={device.id}
        onDragStart={(event) => {
          event.dataTransfer.setData(PROJECT_DEVICE_MIME, device.id);
          event.dataTransfer.effectAllowed = "move";
        }}
        onClick={() => project.select({ kind: "device", id: device.id })}
      >
        <span className="zones-device-swatch" style={{ background: type.color ?? "#334155" }} />
        <span className="zones-device-label">{device.label}</span>
        <span className="zones-device-type">{type.name}</span>
        {ambiguous && (
          <span
            className="zones-badge"
            title={translate("Zona digitata a mano, il nome corrisponde a più zone di catalogo — trascina questo dispositivo su una delle due righe per risolvere l'ambiguità")}
          >
            ?
          </span>
        )}
        {borrowedFrom !== null && <span className="zones-borrowed">{translate("Prestito da {0}", [borrowedFrom])}</span>}
        {device.onSchematic === false && (
          <>
            <span className="zones-unplaced">{translate("Non posizionato")}</span>
            <button
              type="button"
              title={translate("Posiziona su System Schematic, nella sua ultima posizione nota")}
              onClick={(event) => {
                event.stopPropagation();
                project.setDeviceStyle(device.id, { onSchematic: true });
              }}
            >
              {translate("+ Posiziona")}
            </button>
          </>
        )}
        {filter !== null && filter.length > 0 && !inFilter && borrowedFrom === null && (
          <button
            type="button"
            className="zones-pin"
            title={pinned(device) ? translate("Rimuovi da questa vista") : translate("Aggiungi a questa vista")}
            onClick={(event) => {
              event.stopPropagation();
              if (pinned(device)) for (const key of filteredGuestZones(device, filter)) project.unpinDeviceFromZone(device.id, key);
              else for (const key of filter) project.pinDeviceToZone(device.id, key);
            }}
          >
            📌{pinned(device) ? "−" : ` ${translate("vista")}`}
          </button>
        )}
        {borrowedFrom === null && (
          <button
            type="button"
            className="zones-delete-device"
            title={translate("Elimina dispositivo dal progetto")}
            aria-label={translate("Elimina {0}", [device.label || device.id])}
            onClick={(event) => {
              event.stopPropagation();
              void deleteDevice(device);
            }}
          >
            ✕
          </button>
        )}
      </li>
    );
  };
  const homeLabel = (device: Device) => resolveZoneKey(device.zoneId || (device.zone ?? "").trim() || null, zones).label;

  return (
    <div
      className={`zones-row${over ? " is-drop-over" : ""}`}
      data-zone-drop-target={row.key}
      data-zone-row={row.key}
      style={color ? { borderLeftColor: color } : undefined}
      onDragOver={(event) => {
        if (!event.dataTransfer.types.includes(PROJECT_DEVICE_MIME)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "move";
        setOver(true);
      }}
      onDragLeave={() => setOver(false)}
      onDrop={onDrop}
    >
      <div className="zones-row-header">
        <input type="checkbox" checked={inFilter} onChange={toggleFilter} aria-label={row.label} />
        {editing ? (
          <div
            className="zones-rename"
            onBlur={(event) => {
              if (!event.currentTarget.contains(event.relatedTarget)) commitRename();
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter") commitRename();
              if (event.key === "Escape") setEditing(null);
            }}
          >
            <input autoFocus type="text" value={editing.name} aria-label={translate("Nome zona")} onChange={(event) => setEditing({ ...editing, name: event.target.value })} />
            <select
              value={editing.floor}
              title={translate("Piano — usato nel prefisso del codice cavo. Gestisci il catalogo piani da Project Overview.")}
              onChange={(event) => setEditing({ ...editing, floor: event.target.value })}
            >
              <option value="">{translate("— piano —")}</option>
              {floors.map((floor) => (
                <option key={floor.name} value={floor.name}>
                  {floor.name}
                </option>
              ))}
              {editing.floor !== "" && !floors.some((floor) => floor.name === editing.floor) && <option value={editing.floor}>{editing.floor}</option>}
            </select>
            <input type="text" value={editing.code} placeholder={translate("Codice")} aria-label={translate("Codice")} onChange={(event) => setEditing({ ...editing, code: event.target.value })} />
            <input type="color" value={editing.color || "#38bdf8"} aria-label={translate("Colore")} onChange={(event) => setEditing({ ...editing, color: event.target.value })} />
          </div>
        ) : (
          <span className="zones-row-label" onClick={onToggle}>
            {row.label}
          </span>
        )}
        <span className="zones-row-count">{members.length}</span>
        {catalogue && !editing && (
          <>
            <button
              type="button"
              title={translate("Rinomina zona")}
              onClick={() => setEditing({ name: catalogue.name, floor: typeof catalogue.floor === "string" ? catalogue.floor : "", code: typeof catalogue.code === "string" ? catalogue.code : "", color: zoneColorOf(catalogue.color) ?? "" })}
            >
              ✎
            </button>
            <button type="button" title={translate("Elimina zona (i dispositivi tornano a Senza zona)")} onClick={() => void deleteZone()}>
              ✕
            </button>
          </>
        )}
        {rows.length > 1 && (
          <button type="button" title={translate("Copia il cablaggio interno di un'altra zona qui, abbinando i dispositivi per tipo")} onClick={() => setCopying((was) => !was)}>
            📋
          </button>
        )}
        <button type="button" title={expanded ? translate("Comprimi zona") : translate("Espandi zona")} onClick={onToggle}>
          {expanded ? "▾" : "▸"}
        </button>
      </div>
      {copying && <WiringCopyPanel target={row} rows={rows} onClose={() => setCopying(false)} />}
      {expanded && (
        <ul className="zones-devices">
          {sorted.length === 0 && borrowed.length === 0 && <li className="zones-note">{translate("Nessun dispositivo — trascinane uno qui per assegnarlo.")}</li>}
          {sorted.map((entry) => member(entry.device, entry.ambiguous, null))}
          {borrowed.map((device) => member(device, false, homeLabel(device)))}
        </ul>
      )}
    </div>
  );
}
