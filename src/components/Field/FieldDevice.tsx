// A device on site: its identity, commissioning stages and status, issues and photos, network
// interfaces, field data, where it is, its ports and cables, and the next piece of work.
import { useState } from "react";
import { translate, translatePlural } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { getPortTypes } from "../../library/signalTypes";
import { isRecord, storedText } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useRacks, useZones } from "../../stores/hooks";
import type { Blocker } from "../../utils/commissioning/blockers";
import { commissionBlockers } from "../../utils/commissioning/blockers";
import { cableEnds, cableRouteText, sortCablesByCode } from "../../utils/commissioning/progress";
import { cableName } from "../../utils/commissioning/state";
import { stampText, vocabularyEntry } from "../../utils/commissioning/texts";
import { COMMISSIONING_STATES, DEVICE_STAGES, DEVICE_STATUSES, VERIFY_STAGE_VALUES, WORK_STAGE_VALUES } from "../../utils/commissioning/vocabulary";
import { devicePortLines, filterPortLines, type PortFilter } from "../../utils/field/devicePorts";
import { deviceRackPlace } from "../../utils/field/racks";
import { normalizeMac } from "../../utils/network/ipv4";
import { isNetworkPort } from "../../utils/network/ports";
import { ADDRESS_MODES } from "../../utils/network/records";
import { newInterfaceOnDevice, vlanText } from "../../utils/networkSchedule";
import { connectionsTouching } from "../../utils/commissioning/blockers";
import { NO_ZONE_KEY, resolvedDeviceZoneKey, resolveZoneKey } from "../../utils/zones";
import { AttachmentStrip } from "../Commissioning/Attachments/AttachmentStrip";
import { Chip } from "../Commissioning/Chip";
import { ObjectIssues } from "../Commissioning/Issues/ObjectIssues";
import { useChangeActor } from "../Commissioning/useChangeActor";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { InterfaceSheet } from "../Network/NetworkSheets";
import { SwitchPortList } from "../Network/SwitchPortList";
import { useNetworkData } from "../Network/useNetworkData";
import { CopyValue, FieldLink, NextWorkButton, Section } from "./FieldParts";
import type { FieldData } from "./useFieldData";

export function FieldDevice({ deviceId, data }: { deviceId: string; data: FieldData }) {
  const navigation = useWorkspaceNavigation();
  const device = data.devicesById.get(deviceId);
  const zones = useZones();
  if (!device) return null;
  const type = getEffectiveDeviceTypeCached(device);
  const unresolved = type.unresolved === true;
  const zoneKey = resolvedDeviceZoneKey(device, zones);
  const kitRole = storedText(device.kitRole);
  return (
    <div data-role="field-device" data-device-id={deviceId}>
      <div className="card">
        <p className="field-object-title">
          <strong>{device.label}</strong> {storedText(device.uniqueCode) !== "" && <span className="muted mono">{storedText(device.uniqueCode)}</span>}
        </p>
        {unresolved && <p className="form-error">{translate("Tipo dispositivo non trovato in questo browser: porte e dimensioni non disponibili.")}</p>}
        <dl className="facts">
          <dt>{translate("Tipo")}</dt>
          <dd>{unresolved ? translate("Sconosciuto") : storedText(type.name) || translate("Sconosciuto")}</dd>
          <dt>{translate("Produttore")}</dt>
          <dd>{storedText(type.manufacturer) || "—"}</dd>
          <dt>{translate("Modello")}</dt>
          <dd>{storedText(type.model) || "—"}</dd>
          {!unresolved && (
            <>
              <dt>{translate("Part number")}</dt>
              <dd>{storedText(type.partNumber) || "—"}</dd>
            </>
          )}
          {kitRole !== "" && (
            <>
              <dt>{translate("Kit")}</dt>
              <dd>{kitRole}</dd>
            </>
          )}
        </dl>
      </div>

      <CommissioningSection deviceId={deviceId} data={data} />

      <ObjectIssues
        object={{ type: "device", id: deviceId }}
        extraLinks={zoneKey === NO_ZONE_KEY ? [] : [{ type: "zone", id: zoneKey }]}
        onOpen={(id) => navigation.navigate("push", { screen: "issue", id })}
      />
      <Section title={translate("Foto e allegati")}>
        <AttachmentStrip parent={{ type: "device", id: deviceId }} />
      </Section>

      <NetworkSection deviceId={deviceId} />

      <FieldDataSection deviceId={deviceId} />

      <PlacementSection deviceId={deviceId} data={data} />

      <PortsSection deviceId={deviceId} data={data} />

      <Section title={translate("Cavi")}>
        <DeviceCables deviceId={deviceId} data={data} />
      </Section>

      <NextWorkButton data={data} current={{ type: "device", id: deviceId }} />
    </div>
  );
}

function StageButtons({ stage, value, disabled, onChange }: { stage: (typeof DEVICE_STAGES)[number]; value: string; disabled: boolean; onChange(value: string): void }) {
  const values = stage.key === "verify" ? VERIFY_STAGE_VALUES : WORK_STAGE_VALUES;
  return (
    <div className="field">
      {/* i18n-marked: the labels of DEVICE_STAGES */}
      <span>{translate(stage.label)}</span>
      {/* i18n-marked: the labels of DEVICE_STAGES */}
      <div className="segmented" role="group" aria-label={translate(stage.label)} data-stage={stage.key}>
        {values.map((entry) => (
          <button key={entry.value} type="button" className={`touch tone-${entry.tone ?? "none"}`} disabled={disabled} aria-pressed={value === entry.value} onClick={() => onChange(entry.value)}>
            {/* i18n-marked: the labels of WORK_STAGE_VALUES and VERIFY_STAGE_VALUES */}
            {translate(entry.label)}
          </button>
        ))}
      </div>
    </div>
  );
}

function BlockerLinks({ blockers }: { blockers: readonly Blocker[] }) {
  return (
    <ul className="blockers" data-role="blockers">
      {blockers.map((blocker, i) => (
        <li key={i}>{blocker.ref ? <FieldLink route={{ screen: blocker.ref.type as "issue", id: blocker.ref.id }}>{blocker.message}</FieldLink> : blocker.message}</li>
      ))}
    </ul>
  );
}

function CommissioningSection({ deviceId, data }: { deviceId: string; data: FieldData }) {
  const project = useProject();
  const actor = useChangeActor();
  const [attempt, setAttempt] = useState<Blocker[] | null>(null);
  const device = data.devicesById.get(deviceId)!;
  const state = data.overview.deviceStates.get(deviceId);
  const chip = vocabularyEntry(COMMISSIONING_STATES, state?.state ?? "not_started");
  const stamp = isRecord(device.commissioning) ? stampText(device.commissioning.updatedAt, device.commissioning.updatedBy) : "";
  const stages = state?.stages ?? { install: "", power: "", config: "", verify: "" };
  const current = commissionBlockers(project, deviceId);
  const blockers = attempt ?? current;
  return (
    <Section title={translate("Commissioning")} role="device-commissioning">
      <p>
        <Chip tone={chip.tone}>{chip.label}</Chip> {stamp !== "" && <span className="muted">{stamp}</span>}
      </p>
      {DEVICE_STAGES.map((stage) => (
        <StageButtons key={stage.key} stage={stage} value={stages[stage.key]} disabled={!project.canEdit} onChange={(value) => project.setDeviceCommissioning(deviceId, { [stage.key]: value }, actor)} />
      ))}
      <label className="field">
        <span>{translate("Stato commissioning complessivo")}</span>
        <select value={storedText(device.commissioningStatus)} disabled={!project.canEdit} onChange={(event) => project.setDeviceStyle(deviceId, { commissioningStatus: event.target.value })}>
          {DEVICE_STATUSES.map((entry) => (
            <option key={entry.value} value={entry.value}>
              {/* i18n-marked: the labels of DEVICE_STATUSES */}
              {translate(entry.label)}
            </option>
          ))}
        </select>
      </label>
      {project.canEdit ? (
        state?.state !== "complete" && (
          <>
            <button
              type="button"
              className="touch primary"
              data-role="commission-device"
              disabled={current.length > 0}
              onClick={() => {
                const answer = project.commissionDevice(deviceId, actor);
                setAttempt(answer.ok ? null : answer.blockers);
              }}
            >
              {translate("✓ Segna commissionato")}
            </button>
            <p className="muted">{translate("Completa le fasi non impostate (le “Non applicabile” restano tali), verifica PASS e stato Superato. Non modifica cavi né test.")}</p>
            {blockers.length > 0 && <BlockerLinks blockers={blockers} />}
          </>
        )
      ) : (
        <p className="muted">{translate("Progetto in sola lettura.")}</p>
      )}
    </Section>
  );
}

function NetworkSection({ deviceId }: { deviceId: string }) {
  const project = useProject();
  const actor = useChangeActor();
  const { index, checks } = useNetworkData();
  const [sheet, setSheet] = useState<string | null>(null);
  const device = index.devicesById.get(deviceId);
  if (!device) return null;
  const type = index.typeByDevice.get(deviceId);
  const ports = index.portsByDevice.get(deviceId) ?? [];
  const interfaces = index.interfacesByDevice.get(deviceId) ?? [];
  const hasNetworkPorts = ports.some((port) => isNetworkPort(port.type));
  if (!hasNetworkPorts && interfaces.length === 0) return null;
  const isSwitch = type?.isSwitch === true;
  const findingsOf = (interfaceId: string) =>
    (["errors", "warnings", "info"] as const).flatMap((level) =>
      checks[level].filter((finding) => finding.ref?.type === "device" && "interfaceId" in finding.ref && finding.ref.interfaceId === interfaceId).map((finding) => ({ level, finding })),
    );
  const add = () => {
    const id = project.addNetworkInterface(newInterfaceOnDevice(device, ports, project.networkInterfaces, isSwitch), actor);
    setSheet(id);
  };
  return (
    <Section title={`${translate("Rete")} · ${translatePlural(interfaces.length, "{n} interfaccia", "{n} interfacce")}`} role="device-network">
      {project.canEdit && (
        <button type="button" className="touch" data-role="add-interface" onClick={add}>
          {translate("+ Interfaccia")}
        </button>
      )}
      {interfaces.length === 0 && <p className="muted">{translate("Nessuna interfaccia di rete documentata.")}</p>}
      {interfaces.map((iface) => {
        const id = String(iface.id);
        const portId = typeof iface.portId === "string" && iface.portId !== "" ? iface.portId : null;
        const port = portId === null ? undefined : ports.find((entry) => entry.id === portId);
        const mode = vocabularyEntry(ADDRESS_MODES, iface.mode);
        const subnet = typeof iface.subnetId === "string" ? index.subnetsById.get(iface.subnetId) : undefined;
        const vlanId = index.effectiveVlan(iface);
        const vlan = vlanId === null ? undefined : index.vlansById.get(vlanId);
        const gateway = storedText(iface.gateway).trim() || storedText(subnet?.gateway).trim();
        const link = index.link(iface);
        const peer = link.status === "linked" ? index.devicesById.get(link.peer.deviceId) : undefined;
        const peerPort = link.status === "linked" ? index.portsByDevice.get(link.peer.deviceId)?.find((entry) => entry.id === link.peer.portId) : undefined;
        const isStatic = iface.mode === "static";
        const observed = storedText(iface.observedIp).trim();
        return (
          <div key={id} className="card interface-card" data-role="interface-card" data-interface-id={id}>
            <p>
              <strong>{storedText(iface.name).trim() || translate("Interfaccia")}</strong>{" "}
              <span className="muted">
                {portId === null ? translate("Nessuna porta associata") : port ? translate("Porta {0}", [storedText(port.label) || port.id]) : translate("Porta {0} (mancante)", [portId])}
              </span>{" "}
              <Chip tone={mode.tone}>{mode.label}</Chip>{" "}
              <button type="button" className="touch" onClick={() => setSheet(id)}>
                {translate("Modifica")}
              </button>
            </p>
            {isStatic && <CopyValue label={translate("IPv4")} value={storedText(iface.ipv4).trim()} />}
            {(!isStatic || observed !== "") && <CopyValue label={translate("IP rilevato")} value={observed} />}
            <CopyValue label={translate("MAC")} value={normalizeMac(iface.mac) ?? storedText(iface.mac).trim()} />
            <CopyValue label={translate("Hostname")} value={storedText(iface.hostname).trim()} />
            {(subnet || vlan) && (
              <p className="muted">
                {subnet && (
                  <>
                    {translate("Subnet:")} <FieldLink route={{ screen: "subnet", id: String(subnet.id) }}>{storedText(subnet.name).trim() || storedText(subnet.cidr)}</FieldLink>{" "}
                  </>
                )}
                {vlan && (
                  <>
                    {translate("VLAN:")} <FieldLink route={{ screen: "vlan", id: vlan.id }}>{vlanText(vlan)}</FieldLink>
                  </>
                )}
                {gateway !== "" && ` · ${translate("gw {0}", [gateway])}`}
              </p>
            )}
            {link.status === "linked" && peer && (
              <p className="muted">
                {translate("Collegata a:")}{" "}
                <FieldLink route={{ screen: "device", id: peer.id }}>
                  {storedText(peer.label)} · {peerPort ? storedText(peerPort.label) || peerPort.id : link.peer.portId}
                </FieldLink>
              </p>
            )}
            {link.status === "ambiguous" && <p className="muted">{translate("Collegata a:")} {translate("non risolto ({0})", [link.reason])}</p>}
            {findingsOf(id).map(({ level, finding }, i) => (
              <p key={i}>
                <Chip tone={level === "errors" ? "bad" : level === "warnings" ? "warn" : "neutral"}>
                  {level === "errors" ? translate("Errore") : level === "warnings" ? translate("Avviso") : translate("Info")}
                </Chip>{" "}
                {finding.message}
              </p>
            ))}
          </div>
        );
      })}
      {isSwitch && (
        <>
          <h4>{translate("Porte switch")}</h4>
          <SwitchPortList device={device} />
        </>
      )}
      {sheet !== null && <InterfaceSheet interfaceId={sheet} onClose={() => setSheet(null)} />}
    </Section>
  );
}

function FieldDataSection({ deviceId }: { deviceId: string }) {
  const project = useProject();
  const actor = useChangeActor();
  const device = project.devices.find((entry) => entry.id === deviceId)!;
  const data = isRecord(device.fieldData) ? device.fieldData : {};
  const set = (key: string, value: string) => project.setDeviceFieldData(deviceId, { [key]: value }, actor);
  const stamp = stampText(data.updatedAt, data.updatedBy);
  return (
    <Section title={translate("Dati di campo")} role="device-field-data">
      <label className="field">
        <span>{translate("Numero di serie")}</span>
        <input type="text" value={storedText(data.serialNumber)} disabled={!project.canEdit} onChange={(event) => set("serialNumber", event.target.value)} />
      </label>
      <label className="field">
        <span>{translate("Firmware / software")}</span>
        <input type="text" value={storedText(data.firmwareVersion)} placeholder={translate("es. 2.4.1")} disabled={!project.canEdit} onChange={(event) => set("firmwareVersion", event.target.value)} />
      </label>
      <label className="field">
        <span>{translate("Note di campo")}</span>
        <textarea value={storedText(data.notes)} rows={2} disabled={!project.canEdit} onChange={(event) => set("notes", event.target.value)} />
      </label>
      <p className="muted">{translate("Dati di questa istanza, non del tipo in libreria. MAC, IP e hostname sono nella sezione Rete.")}</p>
      {stamp !== "" && <p className="muted">{translate("Aggiornato {0}.", [stamp])}</p>}
    </Section>
  );
}

function PlacementSection({ deviceId, data }: { deviceId: string; data: FieldData }) {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const zones = useZones();
  const racks = useRacks();
  const device = data.devicesById.get(deviceId)!;
  const zoneKey = resolvedDeviceZoneKey(device, zones);
  const zoneLabel = resolveZoneKey(zoneKey, zones).label;
  const place = deviceRackPlace(device, { devicesById: data.devicesById, accessories: project.rackAccessories, racks });
  const placed = typeof device.layoutDrawingId === "string" && device.layoutDrawingId !== "";
  return (
    <Section title={translate("Posizionamento")} role="device-placement">
      <dl className="facts">
        <dt>{translate("Zona")}</dt>
        <dd>{data.zoneRows.some((row) => row.key === zoneKey) ? <FieldLink route={{ screen: "zone", id: zoneKey }}>{zoneLabel}</FieldLink> : zoneLabel}</dd>
        <dt>{translate("Rack")}</dt>
        <dd>
          {place ? (
            <FieldLink route={{ screen: "rack", id: place.rack.id }}>
              {[storedText(place.rack.name), place.units ?? ""].filter((part) => part !== "").join(" ")}
              {place.inContainer && ` · ${translate("in {0}", [place.container ?? translate("contenitore")])}`}
            </FieldLink>
          ) : (
            translate("Non in rack")
          )}
        </dd>
        <dt>{translate("Planimetria")}</dt>
        <dd>{placed ? translate("Posizionato") : translate("Non posizionato")}</dd>
      </dl>
      <div className="inline-buttons">
        <button type="button" className="touch" data-role="show-in-schematic" onClick={() => navigation.showInSchematic({ type: "device", id: deviceId })}>
          {translate("Mostra in System Schematic")}
        </button>
        {placed && (
          <button type="button" className="touch" onClick={() => navigation.reveal({ type: "device", id: deviceId }, "deviceLayout")}>
            {translate("Apri Device Layout")}
          </button>
        )}
      </div>
    </Section>
  );
}

function PortsSection({ deviceId, data }: { deviceId: string; data: FieldData }) {
  const { index } = useNetworkData();
  const [filter, setFilter] = useState<PortFilter>("all");
  const signals = getPortTypes();
  const ports = index.portsByDevice.get(deviceId) ?? [];
  const { lines, orphans } = devicePortLines(deviceId, ports, { portUses: index.portUses, devicesById: data.devicesById, portsOf: (id) => index.portsByDevice.get(id) });
  const used = lines.filter((line) => line.used).length;
  const shown = filterPortLines(lines, filter);
  return (
    <Section title={`${translate("Porte")} · ${translatePlural(used, "{n}/{0} occupata", "{n}/{0} occupate", [String(lines.length)])}`} role="device-ports">
      <div className="segmented" role="group" aria-label={translate("Porte")}>
        {(
          [
            ["all", translate("Tutte")],
            ["used", translate("Occupate")],
            ["free", translate("Libere")],
          ] as [PortFilter, string][]
        ).map(([value, label]) => (
          <button key={value} type="button" className="touch" aria-pressed={filter === value} onClick={() => setFilter(value)}>
            {label}
          </button>
        ))}
      </div>
      {lines.length === 0 ? (
        <p className="muted">{translate("Questo dispositivo non ha porte.")}</p>
      ) : shown.length === 0 ? (
        <p className="muted">{translate("Nessuna porta in questo filtro.")}</p>
      ) : (
        <ul className="ports">
          {shown.map((line) => {
            const signal = signals.get(storedText(line.port.type));
            return (
              <li key={line.port.id} className="port-line" data-port={line.port.id}>
                <span className="signal-swatch" style={{ background: signal.color }} aria-hidden="true" /> <strong>{storedText(line.port.label) || line.port.id}</strong>{" "}
                <span className="muted">{signal.label}</span> · {line.used ? translate("Occupata") : translate("Libera")}
                {line.uses.map((use) => (
                  <div key={use.connection.id} className="port-use">
                    <FieldLink route={{ screen: "connection", id: use.connection.id }}>
                      <span className="mono">{cableName(use.connection)}</span>
                    </FieldLink>
                    {use.branchEnd && <Chip>{translate("Diramazione")}</Chip>}
                    {use.remotes.map((remote, i) => (
                      <span key={i}>
                        {" "}
                        {remote.arrow}{" "}
                        {remote.device ? (
                          <FieldLink route={{ screen: "device", id: remote.deviceId }}>{storedText(remote.device.label)}</FieldLink>
                        ) : (
                          <span className="tone-text-bad">{translate("(dispositivo eliminato)")}</span>
                        )}{" "}
                        {remote.portLabel ?? translate("[porta mancante]")}
                        {remote.branch && ` ${translate("(diram.)")}`}
                      </span>
                    ))}
                  </div>
                ))}
              </li>
            );
          })}
        </ul>
      )}
      {orphans.length > 0 && (
        <>
          <p className="muted">{translate("Cavi collegati a porte non più presenti nel tipo:")}</p>
          <ul>
            {orphans.map((connection) => (
              <li key={connection.id}>
                <FieldLink route={{ screen: "connection", id: connection.id }}>{cableName(connection)}</FieldLink>
              </li>
            ))}
          </ul>
        </>
      )}
    </Section>
  );
}

function DeviceCables({ deviceId, data }: { deviceId: string; data: FieldData }) {
  const project = useProject();
  const signals = getPortTypes();
  const cables = sortCablesByCode(connectionsTouching(project.connections, [deviceId]));
  if (cables.length === 0) return <p className="muted">{translate("Nessun cavo collegato.")}</p>;
  return (
    <ul className="rows">
      {cables.map((connection) => {
        const state = vocabularyEntry(COMMISSIONING_STATES, data.overview.cableStates.get(connection.id)?.state ?? "not_started");
        const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints.filter(isRecord).length : 0;
        return (
          <li key={connection.id}>
            <FieldLink route={{ screen: "connection", id: connection.id }}>
              <span className="mono">{cableName(connection)}</span>
            </FieldLink>{" "}
            <span className="muted">
              {cableRouteText(cableEnds(connection, data.devicesById))} · {signals.get(storedText(connection.type)).label}
              {branches > 0 && ` · ${translatePlural(branches, "{n} diramazione", "{n} diramazioni")}`}
            </span>{" "}
            <Chip tone={state.tone}>{state.label}</Chip>
          </li>
        );
      })}
    </ul>
  );
}
