// "Proponi nuovo collegamento": a new destination for the cable's "A" end, a device (every one but
// the source, grouped by floor and zone) and one of its compatible free ports.
import { useMemo, useState } from "react";
import { translate } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { Connection, Device } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useFloors, useZones } from "../../stores/hooks";
import { groupRowsByFloor, zoneRowsWithDevices } from "../../utils/zones";
import { portLabelOf, repatchPorts, repatchProposal, sendFailureText, sendProposal } from "./proposals";
import { useOpenCloudProjectId } from "./useCloudProjectId";

const portsOf = (device: Device) => getEffectiveDeviceTypeCached(device).ports ?? [];

export function ProposeRepatchControl({ connection }: { connection: Connection }) {
  const project = useProject();
  const cloudProjectId = useOpenCloudProjectId();
  const zones = useZones();
  const floors = useFloors();
  const [open, setOpen] = useState(false);
  const [deviceId, setDeviceId] = useState("");
  const [portId, setPortId] = useState("");
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const groups = useMemo(() => {
    if (!open) return [];
    const { rows, byRowKey } = zoneRowsWithDevices(project.devices, zones);
    return groupRowsByFloor(rows, floors).flatMap((group) =>
      group.rows
        .map((row) => ({
          key: row.key,
          label: group.label ? `${group.label} · ${row.label}` : row.label,
          devices: (byRowKey.get(row.key) ?? []).map((member) => member.device).filter((device) => device.id !== connection.fromDeviceId),
        }))
        .filter((entry) => entry.devices.length > 0),
    );
  }, [open, project.devices, zones, floors, connection.fromDeviceId]);

  const byId = useMemo(() => new Map(project.devices.map((device) => [device.id, device])), [project.devices]);
  const device = deviceId ? byId.get(deviceId) : undefined;
  const ports = device ? repatchPorts(connection, device, project.connections, portsOf) : [];

  const send = () => {
    if (!device || !portId) return;
    const current = connection.toDeviceId ? byId.get(connection.toDeviceId) : undefined;
    const proposal = repatchProposal(
      connection,
      { deviceId: device.id, portId },
      {
        from: { deviceLabel: current?.label ?? "", portLabel: portLabelOf(current, connection.toPortId, portsOf) },
        to: { deviceLabel: device.label, portLabel: portLabelOf(device, portId, portsOf) },
      },
    );
    setSending(true);
    setError(null);
    sendProposal(cloudProjectId, proposal).then(
      () => {
        setSending(false);
        setOpen(false);
      },
      (failure: unknown) => {
        setSending(false);
        setError(sendFailureText(failure));
      },
    );
  };

  if (!open)
    return (
      <button type="button" className="link" data-role="propose-repatch" onClick={() => setOpen(true)}>
        {translate("Proponi nuovo collegamento")}
      </button>
    );
  return (
    <fieldset className="propose-control" data-role="propose-repatch-form">
      <legend>{translate("Nuova destinazione (A)")}</legend>
      <select
        aria-label={translate("Seleziona dispositivo…")}
        value={deviceId}
        disabled={sending}
        onChange={(event) => {
          setDeviceId(event.target.value);
          setPortId("");
        }}
      >
        <option value="">{translate("Seleziona dispositivo…")}</option>
        {groups.map((group) => (
          <optgroup key={group.key} label={group.label}>
            {group.devices.map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.label}
              </option>
            ))}
          </optgroup>
        ))}
      </select>
      {device &&
        (ports.length === 0 ? (
          <p className="muted">{translate("Nessuna porta compatibile e libera su questo dispositivo.")}</p>
        ) : (
          <select aria-label={translate("Seleziona porta…")} value={portId} disabled={sending} onChange={(event) => setPortId(event.target.value)}>
            <option value="">{translate("Seleziona porta…")}</option>
            {ports.map((port) => (
              <option key={port.id} value={port.id}>
                {port.label}
              </option>
            ))}
          </select>
        ))}
      <span className="inline-field">
        <button type="button" data-role="propose-send" disabled={sending || !device || !portId} onClick={send}>
          {sending ? translate("Invio…") : translate("Invia proposta")}
        </button>
        <button type="button" disabled={sending} onClick={() => setOpen(false)}>
          {translate("Annulla")}
        </button>
      </span>
      {error !== null && (
        <p className="error" role="alert" data-role="propose-error">
          {error}
        </p>
      )}
    </fieldset>
  );
}
