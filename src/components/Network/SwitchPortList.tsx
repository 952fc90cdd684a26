// The network ports of a switch: what each one reaches and how it is documented; a port opens its
// sheet.
import { useState } from "react";
import { translate } from "../../i18n";
import { storedText, type Device } from "../../model/records";
import { portKey } from "../../utils/endpoints";
import { isNetworkPort } from "../../utils/network/ports";
import { SWITCH_PORT_MODES } from "../../utils/network/records";
import { vocabularyEntry } from "../../utils/commissioning/texts";
import { SwitchPortSheet } from "./NetworkSheets";
import { useNetworkData, usePoeAnalysis } from "./useNetworkData";

export function SwitchPortList({ device }: { device: Device }) {
  const { index } = useNetworkData();
  const poe = usePoeAnalysis();
  const [open, setOpen] = useState<string | null>(null);
  const ports = (index.portsByDevice.get(device.id) ?? []).filter((port) => isNetworkPort(port.type));
  if (ports.length === 0) return <p className="muted">{translate("Nessuna porta di rete nel tipo di questo dispositivo.")}</p>;
  return (
    <>
      <ul className="rows switch-ports" data-role="switch-ports">
        {ports.map((port) => {
          const uses = index.portUses.get(portKey(device.id, port.id)) ?? [];
          const record = index.switchPortsByPort.get(portKey(device.id, port.id));
          const first = uses[0]?.remotes[0];
          const other = first ? index.devicesById.get(first.deviceId) : undefined;
          const several = uses.length > 1 || (uses[0]?.remotes.length ?? 0) > 1;
          const vlanIds = [record?.untaggedVlanId, ...(Array.isArray(record?.taggedVlanIds) ? (record.taggedVlanIds as unknown[]) : [])].filter((id): id is string => typeof id === "string" && id !== "");
          const vlans = vlanIds.map((id) => {
            const vlan = index.vlansById.get(id);
            return vlan ? String(vlan.number) : "?";
          });
          const fed = first ? poe.devices.get(first.deviceId) : undefined;
          const poeWatts = fed && fed.poweredByDeviceId === device.id ? fed.poeReceivedWatts : null;
          const mode = storedText(record?.mode);
          const details = [
            mode !== "" ? vocabularyEntry(SWITCH_PORT_MODES, mode).label : "",
            vlans.length > 0 ? translate("VLAN {0}", [vlans.join(", ")]) : "",
            poeWatts !== null ? translate("PoE {0} W", [String(poeWatts)]) : "",
          ].filter((part) => part !== "");
          let reach: string;
          if (!first) reach = translate("Libera");
          else if (!other) reach = translate("(dispositivo eliminato)");
          else reach = storedText(other.label) + (several ? ` ${translate("(+ altri)")}` : "");
          return (
            <li key={port.id}>
              <button type="button" className="list-row touch" data-role="switch-port" data-port={port.id} onClick={() => setOpen(port.id)}>
                <span className="list-row-main">
                  <strong>
                    {storedText(port.label) || port.id} <span className="muted">{reach}</span>
                  </strong>
                  <span className="muted">{details.length > 0 ? details.join(" · ") : uses.length > 0 ? translate("Configurazione non documentata") : ""}</span>
                </span>
              </button>
            </li>
          );
        })}
      </ul>
      {open !== null && <SwitchPortSheet deviceId={device.id} portId={open} onClose={() => setOpen(null)} />}
    </>
  );
}
