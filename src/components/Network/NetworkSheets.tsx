// The editors of the network records as sheets: an interface, a subnet, a VLAN and a switch port.
// Every edit is written at once; invalid input is stored and flagged, except a VLAN number.
import { useState, type ReactNode } from "react";
import { translate, translatePlural } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { isRecord, storedText, type AnyRecord, type Connection } from "../../model/records";
import { connectionEndpoints } from "../../utils/endpoints";
import { useProject } from "../../provider/ProjectProvider";
import { useVlans } from "../../stores/hooks";
import { deleteVlan, upsertVlan } from "../../stores/vlanStore";
import { subnetUsage, vlanUsage } from "../../utils/network/addressing";
import { formatIpv4, normalizeMac, parseCidr } from "../../utils/network/ipv4";
import { isNetworkPort } from "../../utils/network/ports";
import { ADDRESS_MODES, INTERFACE_ROLES, SUBNET_PURPOSES, SWITCH_PORT_MODES } from "../../utils/network/records";
import { portDisplayName } from "../../utils/portDisplay";
import { nextFreeOffer, staticAddressProblem, vlanNumberOf } from "../../utils/networkSchedule";
import { useConfirm } from "../ConfirmProvider";
import { Sheet } from "../Commissioning/Sheet";
import { useChangeActor } from "../Commissioning/useChangeActor";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { useNetworkData, usePoeAnalysis } from "./useNetworkData";
import type { Vlan } from "../../model/catalogRecords";

const text = (value: unknown) => storedText(value);

/** Whether the remote end is one of the cable's branch ends. */
export function remoteIsBranch(connection: Connection, remote: { deviceId: string; portId: string }): boolean {
  return connectionEndpoints(connection).some((end) => end.field.startsWith("toEndpoints") && end.deviceId === remote.deviceId && end.portId === remote.portId);
}

/** "VLAN n", then " · name" when it has one. */
export function vlanLabel(vlan: Vlan | undefined): string {
  if (!vlan) return "";
  const name = text(vlan.name).trim();
  return translate("VLAN {0}{1}", [String(vlan.number), name === "" ? "" : ` · ${name}`]);
}

function Field({ label, children, hint }: { label: string; children: ReactNode; hint?: ReactNode }) {
  return (
    <label className="field">
      <span>{label}</span>
      {children}
      {hint}
    </label>
  );
}

/** "Elimina" for editors, then "Fatto". */
function SheetFooter({ canDelete, onDelete, onClose, deleteRole }: { canDelete: boolean; onDelete?(): void; onClose(): void; deleteRole?: string }) {
  return (
    <>
      {canDelete && onDelete && (
        <button type="button" className="touch danger" data-role={deleteRole} onClick={onDelete}>
          {translate("Elimina")}
        </button>
      )}
      <button type="button" className="touch primary" onClick={onClose}>
        {translate("Fatto")}
      </button>
    </>
  );
}

/** A choice among the project's VLANs; the empty value (null when stored) says `emptyLabel`. */
function VlanSelect({ value, vlans, disabled, emptyLabel, onChange }: { value: string; vlans: readonly Vlan[]; disabled: boolean; emptyLabel: string; onChange(vlanId: string | null): void }) {
  return (
    <select value={value} disabled={disabled} onChange={(event) => onChange(event.target.value === "" ? null : event.target.value)}>
      <option value="">{emptyLabel}</option>
      {vlans.map((vlan) => (
        <option key={vlan.id} value={vlan.id}>
          {vlanLabel(vlan)}
        </option>
      ))}
    </select>
  );
}

/** A text field that keeps what is typed while it is being edited and writes every change. */
function LiveText({
  value,
  onChange,
  disabled,
  placeholder,
  inputMode,
  role,
}: {
  value: string;
  onChange(value: string): void;
  disabled: boolean;
  placeholder?: string;
  inputMode?: "decimal" | "numeric" | "text";
  role?: string;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      type="text"
      value={draft ?? value}
      disabled={disabled}
      placeholder={placeholder}
      inputMode={inputMode}
      data-role={role}
      onFocus={() => setDraft(value)}
      onBlur={() => setDraft(null)}
      onChange={(event) => {
        setDraft(event.target.value);
        onChange(event.target.value);
      }}
    />
  );
}

const dnsText = (value: unknown) => (Array.isArray(value) ? value.filter((entry) => typeof entry === "string").join(", ") : "");
const dnsList = (typed: string) => typed.split(",");

export function InterfaceSheet({ interfaceId, onClose }: { interfaceId: string; onClose(): void }) {
  const project = useProject();
  const actor = useChangeActor();
  const confirm = useConfirm();
  const vlans = useVlans();
  const { index } = useNetworkData();
  const [fullKeyboard, setFullKeyboard] = useState(false);
  const [overridesOpen, setOverridesOpen] = useState(false);
  const iface = project.networkInterfaces.find((entry) => entry.id === interfaceId);
  if (!iface) return null;
  const id = String(iface.id);
  const canEdit = project.canEdit;
  const device = index.devicesById.get(String(iface.deviceId));
  const deviceLabel = device ? text(device.label) || device.id : translate("(dispositivo eliminato)");
  const update = (patch: AnyRecord) => project.updateNetworkInterface(id, patch, actor);
  const ports = device ? getEffectiveDeviceTypeCached(device).ports : [];
  const networkPorts = ports.filter((port) => isNetworkPort(port.type));
  const portId = typeof iface.portId === "string" && iface.portId !== "" ? iface.portId : "";
  const portGone = portId !== "" && !networkPorts.some((port) => port.id === portId);
  const subnetId = typeof iface.subnetId === "string" ? iface.subnetId : "";
  const subnet = subnetId === "" ? undefined : index.subnetsById.get(subnetId);
  const cidr = subnet ? parseCidr(subnet.cidr) : null;
  const usage = subnet ? subnetUsage(subnet, project.networkInterfaces) : null;
  const subnetVlan = subnet && typeof subnet.vlanId === "string" ? index.vlansById.get(subnet.vlanId) : undefined;
  const mac = text(iface.mac).trim();
  const isStatic = iface.mode === "static";
  const problem = isStatic ? staticAddressProblem(iface, cidr, index) : null;
  const offer = canEdit ? nextFreeOffer(iface, subnet, project.networkInterfaces) : null;
  const legacy = isRecord(iface.legacy) && iface.legacy.ambiguous === true;

  const remove = async () => {
    const name = text(iface.name).trim() || translate("senza nome");
    const yes = await confirm(translate("Eliminare l'interfaccia \"{0}\" di {1}? Puoi annullare con Ctrl+Z.", [name, deviceLabel]), { confirmLabel: translate("Elimina") });
    if (yes !== true) return;
    project.removeNetworkInterface(id);
    onClose();
  };

  return (
    <Sheet
      title={`${deviceLabel} · ${text(iface.name).trim() || translate("Interfaccia")}`}
      onClose={onClose}
      role="interface-sheet"
      footer={<SheetFooter canDelete={canEdit} onDelete={() => void remove()} onClose={onClose} />}
    >
      <Field label={translate("Nome interfaccia")}>
        <LiveText value={text(iface.name)} disabled={!canEdit} placeholder={translate("es. Mgmt, Dante primario, eth0")} onChange={(name) => update({ name })} />
      </Field>
      <Field label={translate("Ruolo")}>
        <select value={text(iface.role)} disabled={!canEdit} onChange={(event) => update({ role: event.target.value })}>
          {INTERFACE_ROLES.map((entry) => (
            <option key={entry.value} value={entry.value}>
              {/* i18n-marked: the labels of INTERFACE_ROLES */}
              {translate(entry.label)}
            </option>
          ))}
        </select>
      </Field>
      <Field label={translate("Porta del dispositivo")}>
        <select value={portId} disabled={!canEdit} onChange={(event) => update({ portId: event.target.value === "" ? null : event.target.value })}>
          <option value="">{translate("Nessuna / logica")}</option>
          {networkPorts.map((port) => (
            <option key={port.id} value={port.id}>
              {portDisplayName(ports, port.id) ?? port.id}
            </option>
          ))}
          {portGone && <option value={portId}>{translate("{0} (non più presente)", [portId])}</option>}
        </select>
      </Field>
      <Field label={translate("MAC")} hint={mac !== "" && normalizeMac(mac) === null ? <span className="form-error">{translate("MAC non valido (12 cifre esadecimali)")}</span> : null}>
        <LiveText value={text(iface.mac)} disabled={!canEdit} placeholder="AA:BB:CC:DD:EE:FF" onChange={(value) => update({ mac: value })} />
      </Field>
      <Field label={translate("Hostname")}>
        <LiveText value={text(iface.hostname)} disabled={!canEdit} onChange={(hostname) => update({ hostname })} />
      </Field>
      <div className="field">
        <span>{translate("Indirizzamento")}</span>
        <div className="segmented" role="group" aria-label={translate("Indirizzamento")}>
          {ADDRESS_MODES.map((entry) => (
            <button key={entry.value} type="button" className="touch" disabled={!canEdit} aria-pressed={iface.mode === entry.value} onClick={() => update({ mode: entry.value })}>
              {/* i18n-marked: the labels of ADDRESS_MODES */}
              {translate(entry.label)}
            </button>
          ))}
        </div>
      </div>
      <Field label={translate("Subnet")}>
        <select value={subnetId} disabled={!canEdit} data-role="interface-subnet" onChange={(event) => update({ subnetId: event.target.value === "" ? null : event.target.value })}>
          <option value="">{translate("Nessuna")}</option>
          {project.subnets.map((entry) => (
            <option key={String(entry.id)} value={String(entry.id)}>
              {[text(entry.name).trim() || text(entry.cidr), text(entry.cidr)].filter((part) => part !== "").join(" · ")}
            </option>
          ))}
        </select>
      </Field>
      {subnet && (
        <p className="muted" data-role="subnet-line">
          {usage
            ? translate("Rete {0} · gateway {1} · {2} · {3}", [
                usage.cidr.text,
                text(subnet.gateway).trim() || "—",
                translatePlural(usage.staticUsed, "{n} statico usato", "{n} statici usati"),
                translatePlural(usage.free, "{n} libero", "{n} liberi"),
              ])
            : translate("CIDR della subnet non valido")}
          {subnetVlan && ` · ${vlanLabel(subnetVlan)}`}
        </p>
      )}
      {isStatic && (
        <div className="field">
          <span>{translate("IPv4")}</span>
          <LiveText
            value={text(iface.ipv4)}
            disabled={!canEdit}
            role="interface-ipv4"
            placeholder={cidr ? formatIpv4(cidr.firstHost) : "192.168.1.10"}
            inputMode={fullKeyboard ? "text" : "decimal"}
            onChange={(ipv4) => update({ ipv4 })}
          />
          {problem !== null && (
            <span className="form-error" data-role="ipv4-problem">
              {problem}
            </span>
          )}
          <span className="inline-buttons">
            <button type="button" className="link touch" onClick={() => setFullKeyboard((was) => !was)}>
              {fullKeyboard ? translate("Tastiera numerica") : translate("Tastiera completa")}
            </button>
            {offer !== null && (
              <button type="button" className="touch" data-role="assign-next" onClick={() => project.assignNextIpv4(id, subnetId, actor)}>
                {translate("Assegna prossimo libero ({0})", [offer])}
              </button>
            )}
          </span>
        </div>
      )}
      {!isStatic && offer !== null && (
        <button type="button" className="touch" data-role="assign-next" onClick={() => project.assignNextIpv4(id, subnetId, actor)}>
          {translate("Assegna prossimo libero ({0})", [offer])}
        </button>
      )}
      <Field label={translate("IP rilevato in campo (es. lease DHCP)")}>
        <LiveText value={text(iface.observedIp)} disabled={!canEdit} inputMode={fullKeyboard ? "text" : "decimal"} onChange={(observedIp) => update({ observedIp })} />
      </Field>
      <button type="button" className="link touch" aria-expanded={overridesOpen} onClick={() => setOverridesOpen((was) => !was)}>
        {overridesOpen ? "▾" : "▸"} {translate("Override VLAN / gateway / DNS")}
      </button>
      {overridesOpen && (
        <div className="overrides">
          <Field label={translate("VLAN (vuoto = quella della subnet)")}>
            <VlanSelect value={typeof iface.vlanId === "string" ? iface.vlanId : ""} vlans={vlans} disabled={!canEdit} emptyLabel={translate("Dalla subnet")} onChange={(vlanId) => update({ vlanId })} />
          </Field>
          <Field label={translate("Gateway (override)")}>
            <LiveText value={text(iface.gateway)} disabled={!canEdit} inputMode="decimal" onChange={(gateway) => update({ gateway })} />
          </Field>
          <Field label={translate("DNS (override, separati da virgola)")}>
            <LiveText value={dnsText(iface.dnsServers)} disabled={!canEdit} onChange={(typed) => update({ dnsServers: dnsList(typed) })} />
          </Field>
        </div>
      )}
      <Field label={translate("Note")}>
        <textarea value={text(iface.notes)} rows={2} disabled={!canEdit} onChange={(event) => update({ notes: event.target.value })} />
      </Field>
      {legacy && <p className="muted">{translate("Importata dai dati di campo precedenti: verifica a quale porta/indirizzo corrisponde.")}</p>}
    </Sheet>
  );
}

export function SubnetSheet({ subnetId, onClose }: { subnetId: string; onClose(): void }) {
  const project = useProject();
  const confirm = useConfirm();
  const vlans = useVlans();
  const subnet = project.subnets.find((entry) => entry.id === subnetId);
  if (!subnet) return null;
  const canEdit = project.canEdit;
  const update = (patch: AnyRecord) => project.updateSubnet(subnetId, patch);
  const cidrText = text(subnet.cidr).trim();
  const cidr = parseCidr(cidrText);
  let cidrHint: ReactNode = null;
  if (cidrText !== "" && !cidr) cidrHint = <span className="form-error">{translate("CIDR non valido (es. 192.168.10.0/24)")}</span>;
  else if (cidr?.hostBitsSet) cidrHint = <span className="form-error">{translate("Non è l'indirizzo di rete: {0}", [cidr.text])}</span>;
  const remove = async () => {
    const count = project.networkInterfaces.filter((iface) => iface.subnetId === subnetId).length;
    const name = text(subnet.name).trim() || cidrText;
    const message = translatePlural(
      count,
      "Eliminare la subnet \"{0}\"? {n} interfaccia resterà senza subnet (l’indirizzo resta). Puoi annullare con Ctrl+Z.",
      "Eliminare la subnet \"{0}\"? {n} interfacce resteranno senza subnet (gli indirizzi restano). Puoi annullare con Ctrl+Z.",
      [name],
    );
    if ((await confirm(message, { confirmLabel: translate("Elimina") })) !== true) return;
    project.removeSubnet(subnetId);
    onClose();
  };
  return (
    <Sheet
      title={text(subnet.name).trim() || cidrText || translate("Subnet")}
      onClose={onClose}
      role="subnet-sheet"
      footer={<SheetFooter canDelete={canEdit} onDelete={() => void remove()} onClose={onClose} />}
    >
      <Field label={translate("Nome")}>
        <LiveText value={text(subnet.name)} disabled={!canEdit} placeholder={translate("es. Dante Primary")} onChange={(name) => update({ name })} />
      </Field>
      <Field label={translate("Rete (CIDR)")} hint={cidrHint}>
        <LiveText value={text(subnet.cidr)} disabled={!canEdit} placeholder="192.168.10.0/24" inputMode="decimal" role="subnet-cidr" onChange={(value) => update({ cidr: value })} />
      </Field>
      {cidr && (
        <p className="muted">
          {translate("Maschera")} {cidr.netmask} {translate("· host")} {`${formatIpv4(cidr.firstHost)} – ${formatIpv4(cidr.lastHost)}`} ·{" "}
          {translatePlural(cidr.hostCount, "{n} indirizzo utilizzabile", "{n} indirizzi utilizzabili")}
          {cidr.broadcast !== null && ` · ${translate("broadcast {0}", [formatIpv4(cidr.broadcast)])}`}
        </p>
      )}
      <Field label={translate("VLAN")}>
        <VlanSelect value={typeof subnet.vlanId === "string" ? subnet.vlanId : ""} vlans={vlans} disabled={!canEdit} emptyLabel={translate("Nessuna")} onChange={(vlanId) => update({ vlanId })} />
      </Field>
      <Field label={translate("Gateway")}>
        <LiveText value={text(subnet.gateway)} disabled={!canEdit} inputMode="decimal" onChange={(gateway) => update({ gateway })} />
      </Field>
      <Field label={translate("DNS (separati da virgola)")}>
        <LiveText value={dnsText(subnet.dnsServers)} disabled={!canEdit} onChange={(typed) => update({ dnsServers: dnsList(typed) })} />
      </Field>
      <div className="field-pair">
        <Field label={translate("Range DHCP da")}>
          <LiveText value={text(subnet.dhcpStart)} disabled={!canEdit} inputMode="decimal" onChange={(dhcpStart) => update({ dhcpStart })} />
        </Field>
        <Field label={translate("a")}>
          <LiveText value={text(subnet.dhcpEnd)} disabled={!canEdit} inputMode="decimal" onChange={(dhcpEnd) => update({ dhcpEnd })} />
        </Field>
      </div>
      <Field label={translate("Scopo")}>
        <select value={text(subnet.purpose)} disabled={!canEdit} onChange={(event) => update({ purpose: event.target.value })}>
          {SUBNET_PURPOSES.map((entry) => (
            <option key={entry.value} value={entry.value}>
              {/* i18n-marked: the labels of SUBNET_PURPOSES */}
              {translate(entry.label)}
            </option>
          ))}
        </select>
      </Field>
      <Field label={translate("Note")}>
        <textarea value={text(subnet.notes)} rows={2} disabled={!canEdit} onChange={(event) => update({ notes: event.target.value })} />
      </Field>
    </Sheet>
  );
}

export function VlanSheet({ vlanId, onClose }: { vlanId: string; onClose(): void }) {
  const project = useProject();
  const confirm = useConfirm();
  const vlans = useVlans();
  const vlan = vlans.find((entry) => entry.id === vlanId);
  const [typedNumber, setTypedNumber] = useState<string | null>(null);
  if (!vlan) return null;
  // The VLAN store checks no rights: only editors write it.
  const canEdit = project.canEdit;
  const numberShown = typedNumber ?? String(vlan.number);
  const remove = async () => {
    const usage = vlanUsage(vlanId, project);
    const message = translate("Eliminare {0}? Verrà tolta da {1}, {2} e {3}. La definizione VLAN non si può ripristinare con Annulla.", [
      vlanLabel(vlan),
      translatePlural(usage.subnets.length, "{n} subnet", "{n} subnet"),
      translatePlural(usage.interfaces.length, "{n} interfaccia", "{n} interfacce"),
      translatePlural(usage.switchPorts.length, "{n} porta switch", "{n} porte switch"),
    ]);
    if ((await confirm(message, { confirmLabel: translate("Elimina") })) !== true) return;
    deleteVlan(vlanId, project.unassignVlan);
    onClose();
  };
  return (
    <Sheet
      title={vlanLabel(vlan)}
      onClose={onClose}
      role="vlan-sheet"
      footer={<SheetFooter canDelete={canEdit} onDelete={() => void remove()} onClose={onClose} deleteRole="delete-vlan" />}
    >
      <Field label={translate("VLAN ID (1–4094)")} hint={vlanNumberOf(numberShown) === null ? <span className="form-error">{translate("ID non valido: 1–4094")}</span> : null}>
        <input
          type="text"
          inputMode="numeric"
          value={numberShown}
          disabled={!canEdit}
          onChange={(event) => {
            setTypedNumber(event.target.value);
            const number = vlanNumberOf(event.target.value);
            if (number !== null) upsertVlan(vlanId, { number });
          }}
          onBlur={() => setTypedNumber(null)}
        />
      </Field>
      <Field label={translate("Nome")}>
        <LiveText value={text(vlan.name)} disabled={!canEdit} onChange={(name) => upsertVlan(vlanId, { name })} />
      </Field>
      <Field label={translate("Descrizione / scopo")}>
        <LiveText value={text(vlan.description)} disabled={!canEdit} placeholder={translate("es. Audio Dante primario")} onChange={(description) => upsertVlan(vlanId, { description })} />
      </Field>
      <Field label={translate("Note")}>
        <textarea value={text(vlan.notes)} rows={2} disabled={!canEdit} onChange={(event) => upsertVlan(vlanId, { notes: event.target.value })} />
      </Field>
      <p className="muted">{translate("Le VLAN sono le stesse di I/O Mapping (colore usato sui pannelli switch).")}</p>
    </Sheet>
  );
}

export function SwitchPortSheet({ deviceId, portId, onClose }: { deviceId: string; portId: string; onClose(): void }) {
  const project = useProject();
  const vlans = useVlans();
  const navigation = useWorkspaceNavigation();
  const { index } = useNetworkData();
  const poe = usePoeAnalysis();
  const device = index.devicesById.get(deviceId);
  const ports = index.portsByDevice.get(deviceId) ?? [];
  const port = ports.find((entry) => entry.id === portId);
  const record = index.switchPortsByPort.get(`${deviceId}\u0000${portId}`) ?? null;
  const canEdit = project.canEdit;
  const mode = text(record?.mode);
  const untagged = typeof record?.untaggedVlanId === "string" ? record.untaggedVlanId : "";
  const tagged = Array.isArray(record?.taggedVlanIds) ? (record.taggedVlanIds as unknown[]).filter((entry): entry is string => typeof entry === "string") : [];
  const uses = index.portUses.get(`${deviceId}\u0000${portId}`) ?? [];
  const set = (patch: AnyRecord) => project.setSwitchPort(deviceId, portId, patch);
  const poeClass = text(port?.poeClass);
  return (
    <Sheet title={translate("{0} · porta {1}", [device ? text(device.label) : "?", port ? text(port.label) || port.id : portId])} onClose={onClose} role="switch-port-sheet" footer={<SheetFooter canDelete={false} onClose={onClose} />}>
      {uses.length === 0 ? (
        <p className="muted">{translate("Porta libera.")}</p>
      ) : (
        <ul className="rows">
          {uses.flatMap((use) =>
            use.remotes.map((remote) => {
              const other = index.devicesById.get(remote.deviceId);
              const otherPort = index.portsByDevice.get(remote.deviceId)?.find((entry) => entry.id === remote.portId);
              return (
                <li key={`${use.connection.id}:${remote.deviceId}:${remote.portId}`}>
                  <span className="mono">{text(use.connection.code).trim() || translate("(senza codice)")}</span>{" "}
                  {other ? (
                    <button type="button" className="link touch" onClick={() => navigation.goTo({ screen: "device", id: remote.deviceId })}>
                      {text(other.label)}
                    </button>
                  ) : (
                    <span className="tone-text-bad">{translate("(dispositivo eliminato)")}</span>
                  )}{" "}
                  {otherPort ? text(otherPort.label) || otherPort.id : remote.portId}
                  {remoteIsBranch(use.connection, remote) ? translate(" (diramazione)") : ""}
                  {poe.devices.get(remote.deviceId)?.poweredByDeviceId === deviceId && ` · ${translate("PoE {0} W", [String(poe.devices.get(remote.deviceId)!.poeReceivedWatts)])}`}
                </li>
              );
            }),
          )}
        </ul>
      )}
      {uses.length > 1 && <p className="muted">{translate("Porta usata da più cavi.")}</p>}
      {poeClass !== "" && <p className="muted">{translate("Classe PoE porta: {0}", [poeClass])}</p>}
      <div className="field">
        <span>{translate("Modalità")}</span>
        <div className="segmented" role="group" aria-label={translate("Modalità")}>
          {SWITCH_PORT_MODES.map((entry) => (
            <button key={entry.value} type="button" className="touch" disabled={!canEdit} aria-pressed={mode === entry.value} onClick={() => set({ mode: entry.value })}>
              {/* i18n-marked: the labels of SWITCH_PORT_MODES */}
              {translate(entry.label)}
            </button>
          ))}
        </div>
      </div>
      {(mode === "access" || mode === "trunk") && (
        <Field label={mode === "access" ? translate("VLAN access (untagged)") : translate("VLAN nativa (untagged / PVID)")}>
          <VlanSelect value={untagged} vlans={vlans} disabled={!canEdit} emptyLabel={translate("Nessuna")} onChange={(vlanId) => set({ untaggedVlanId: vlanId })} />
        </Field>
      )}
      {mode === "trunk" && (
        <div className="field">
          <span>{translate("VLAN tagged")}</span>
          {vlans.length === 0 ? (
            <p className="muted">{translate("Nessuna VLAN definita.")}</p>
          ) : (
            vlans.map((vlan) => (
              <label key={vlan.id} className="check">
                <input
                  type="checkbox"
                  disabled={!canEdit}
                  checked={tagged.includes(vlan.id)}
                  onChange={(event) => set({ taggedVlanIds: event.target.checked ? [...tagged, vlan.id] : tagged.filter((entry) => entry !== vlan.id) })}
                />
                {vlanLabel(vlan)}
              </label>
            ))
          )}
        </div>
      )}
      <Field label={translate("Note")}>
        <textarea value={text(record?.notes)} rows={2} disabled={!canEdit} onChange={(event) => set({ notes: event.target.value })} />
      </Field>
      <p className="muted">{translate("Configurazione documentale e neutrale rispetto al produttore: Zunta non configura lo switch.")}</p>
    </Sheet>
  );
}
