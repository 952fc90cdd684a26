// The I/O mapping view: one switch's front panel at a time with every port as a jack coloured by
// status or access VLAN; cables are connected, re-patched and unplugged by dragging between jacks,
// VLANs assigned to switch ports (several at once in multi-select) and defined in the editor.
// The rules live in src/utils/ioMapping.ts and src/utils/switchPorts.ts.
import { useCallback, useEffect, useMemo, useState, type PointerEvent as ReactPointerEvent } from "react";
import { createPortal } from "react-dom";
import { translate, translatePlural } from "../../i18n";
import { frontPanelGroups, portBlocks, portRowsOf } from "../../library/deviceDrawing";
import type { Device, Port } from "../../model/records";
import { publishViewExportScope } from "../../exports/viewExportScope";
import { buildProjectBundle } from "../../provider/projectBundle";
import { presentProjectState, useProject } from "../../provider/ProjectProvider";
import { useBrowserPrinting } from "../../print/useBrowserPrinting";
import { useViewTypography } from "../../provider/useViewTypography";
import { useFloors, useVlans, useZones } from "../../stores/hooks";
import {
  isValidTarget,
  labelPlacement,
  peerText,
  portsWithOverride,
  releaseOutcome,
  rememberUnplugged,
  vlanPortPatch,
  type IoSubView,
  type JackRef,
  type PortLabelMode,
  type StatusOverride,
  type UnpluggedEntry,
} from "../../utils/ioMapping";
import { isNetworkPort } from "../../utils/network/ports";
import { analyzePoeOnce } from "../../utils/poe";
import { resolvedDeviceZoneKey } from "../../utils/zones";
import { PORT_STATUSES, PORT_STATUS_STYLES } from "../../utils/switchPorts";
import { useNotice } from "../ConfirmProvider";
import { screenTheme } from "../DinPanel/PanelDrawing";
import { SidePanel } from "../SidePanel/SidePanel";
import { usePortTypes } from "../useLibrary";
import { ViewTextSettings } from "../ViewTextSettings/ViewTextSettings";
import { ConnectionPicker } from "./ConnectionPicker";
import { Jack, SIDE_NAMES, type JackRing } from "./Jack";
import { JackIcon } from "./jackIcon";
import { buildPortModel } from "./portModel";
import { FrontPanelPrintSheets } from "./PrintFrontPanels";
import { DeviceGroupList, FreeJacks, freeLanPorts, groupByZone, SwitchList } from "./SwitchList";
import { useCableDrag } from "./useCableDrag";
import { VlanTypesPanel } from "./VlanTypesPanel";
import "./frontPanel.css";

type Tab = "switches" | "unassigned" | "removed" | "vlans";

export interface FrontPanelPageProps {
  /** Another print job renders the I/O mapping's pages: the view leaves its own print page out. */
  suppressOwnPrint?: boolean;
}

export function FrontPanelPage({ suppressOwnPrint = false }: FrontPanelPageProps) {
  const project = useProject();
  const zones = useZones();
  const floors = useFloors();
  const vlans = useVlans();
  const signalTypes = usePortTypes();
  const notice = useNotice();
  const typography = useViewTypography("ioMapping");
  const canEdit = project.canEdit;
  const light = screenTheme() === "light";

  const [tab, setTab] = useState<Tab>("switches");
  const [subView, setSubView] = useState<IoSubView>("vlan");
  const [labelMode, setLabelMode] = useState<PortLabelMode>("name");
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [selectedPort, setSelectedPort] = useState<JackRef | null>(null);
  const [multiSelect, setMultiSelect] = useState(false);
  const [multi, setMulti] = useState<readonly JackRef[]>([]);
  const [picker, setPicker] = useState<JackRef | null>(null);
  const [unplugged, setUnplugged] = useState<readonly UnpluggedEntry[]>([]);

  const { devices, connections, switchPorts, detachedCables } = project;
  const model = useMemo(() => buildPortModel(devices, connections), [devices, connections]);
  const selectedSwitch = model.switches.find((device) => device.id === chosenId) ?? model.switches[0] ?? null;
  const switchGroups = useMemo(() => groupByZone(model.switches, zones, floors), [model, zones, floors]);
  // Every device of the project is looked at: only while its tab is shown.
  const others = useMemo(() => (tab === "unassigned" ? devices.filter((device) => !model.switchIds.has(device.id) && freeLanPorts(device, model).length > 0) : []), [tab, devices, model]);
  const otherGroups = useMemo(() => groupByZone(others, zones, floors, selectedSwitch ? resolvedDeviceZoneKey(selectedSwitch, zones) : null), [others, zones, floors, selectedSwitch]);
  const removed = useMemo(
    () => unplugged.map((entry) => model.byId.get(entry.deviceId)).filter((device): device is Device => device !== undefined && freeLanPorts(device, model).length > 0),
    [unplugged, model],
  );
  const selectedSwitchId = selectedSwitch?.id ?? null;
  // The export menu prints what the view shows: "Switch corrente", its sub-view and label mode.
  useEffect(() => publishViewExportScope("frontPanel", { subView, portLabelMode: labelMode, selectedDeviceId: selectedSwitchId }), [subView, labelMode, selectedSwitchId]);
  const browserPrinting = useBrowserPrinting();
  const recordOf = useCallback((deviceId: string, portId: string) => switchPorts.find((record) => record.deviceId === deviceId && record.portId === portId) ?? null, [switchPorts]);

  const connect = useCallback(
    (origin: JackRef, target: JackRef) => {
      const outcome = releaseOutcome({ origin, originLink: model.linkAt(origin.deviceId, origin.portId), target, distancePx: Infinity, used: model.used, connections, detached: detachedCables, otherEndType: otherEndType(origin) });
      switch (outcome.kind) {
        case "repatch": {
          const verdict = project.repatchConnection(outcome.connectionId, outcome.end, outcome.deviceId, outcome.portId, outcome.signalType);
          if (!verdict.ok && "reason" in verdict) void notice(translate("Ricollegamento non riuscito: {0}", [String(verdict.reason)]), translate("OK"));
          break;
        }
        case "branchEnd":
          void notice(translate("Un capo di diramazione non si può spostare da qui: modificalo dalla scheda del cavo."), translate("OK"));
          break;
        case "reattach":
          project.reattachConnection(outcome.connection);
          break;
        case "codeClash":
          void notice(translate("Impossibile creare il cavo: la sigla \"{0}\" è già utilizzata.", [outcome.code]), translate("OK"));
          break;
        case "newCable": {
          const made = project.addConnection(origin.deviceId, origin.portId, target.deviceId, target.portId, origin.type, target.type);
          if (!made.ok && "message" in made && typeof made.message === "string") void notice(made.message, translate("OK"));
          break;
        }
        default:
          break;
      }
      function otherEndType(jack: JackRef): string | null {
        const link = model.linkAt(jack.deviceId, jack.portId);
        const peer = link?.peerDeviceId ? model.byId.get(link.peerDeviceId) : undefined;
        return (peer && model.portsOf(peer).find((port) => port.id === link?.peerPortId)?.type) ?? null;
      }
    },
    [model, connections, detachedCables, project, notice],
  );

  const clickPort = (jack: JackRef) => {
    setPicker(null);
    if (multiSelect) {
      setMulti((was) => (was.some((entry) => entry.deviceId === jack.deviceId && entry.portId === jack.portId) ? was.filter((entry) => !(entry.deviceId === jack.deviceId && entry.portId === jack.portId)) : [...was, jack]));
      return;
    }
    setSelectedPort(jack);
  };

  const { drag, press } = useCableDrag((origin, target, distance) => {
    const link = model.linkAt(origin.deviceId, origin.portId);
    const outcome = releaseOutcome({ origin, originLink: link, target, distancePx: distance, used: model.used, connections, detached: detachedCables, otherEndType: null });
    if (outcome.kind === "click") return clickPort(origin);
    if (outcome.kind === "picker") {
      setSelectedPort(null);
      return setPicker(origin);
    }
    if (outcome.kind === "nothing" || !target || !canEdit) return;
    connect(origin, target);
  });

  const onPress: (event: ReactPointerEvent, jack: JackRef) => void = press;
  const selectSwitch = useCallback((id: string) => {
    setChosenId(id);
    setSelectedPort(null);
  }, []);

  const ringOf = (jack: JackRef): JackRing => {
    if (drag?.over && drag.over.deviceId === jack.deviceId && drag.over.portId === jack.portId) return isValidTarget(drag.origin, jack, model.used) ? "valid" : "invalid";
    const chosen = multiSelect ? multi.some((entry) => entry.deviceId === jack.deviceId && entry.portId === jack.portId) : selectedPort?.deviceId === jack.deviceId && selectedPort.portId === jack.portId;
    return chosen ? "selected" : null;
  };

  const vlanColorOf = (deviceId: string, portId: string) => {
    const vlanId = recordOf(deviceId, portId)?.untaggedVlanId;
    return (typeof vlanId === "string" ? vlans.find((vlan) => vlan.id === vlanId)?.color : undefined) ?? "";
  };

  const jackOf = (device: Device, port: Port, placement: "above" | "below" | null) => {
    const jack = { deviceId: device.id, portId: port.id, type: port.type };
    const status = model.statusOf(device, port);
    const peer = model.peerOf(device.id, port.id);
    const details = [port.speed, port.poeClass].filter((value) => typeof value === "string" && value !== "").join(", ");
    const head = details ? `${port.label} (${details})` : port.label;
    const link = model.linkAt(device.id, port.id);
    const peerDevice = link?.peerDeviceId ? model.byId.get(link.peerDeviceId) : undefined;
    const peerPort = peerDevice ? model.portsOf(peerDevice).find((entry) => entry.id === link?.peerPortId) : undefined;
    const title = peerDevice
      ? `${head} → ${peerDevice.label}${peerDevice.uniqueCode ? ` (${peerDevice.uniqueCode})` : ""} · ${peerPort?.label ?? ""}`
      : `${head} · ${
          // i18n-marked: PORT_STATUS_STYLES
          translate(PORT_STATUS_STYLES[status].label)
        }`;
    return (
      <Jack
        key={port.id}
        jack={jack}
        label={port.label}
        status={status}
        light={light}
        vlanColor={subView === "vlan" ? vlanColorOf(device.id, port.id) : undefined}
        peer={{ text: peerText(labelMode, peer), placement }}
        title={title}
        ring={ringOf(jack)}
        icon={<JackIcon signalTypes={signalTypes} port={port} />}
        labelStyle={{ fontSize: typography.portNumber?.size, color: typography.portNumber?.color ?? undefined }}
        peerStyle={{ fontSize: typography.portLabel?.size, color: typography.portLabel?.color ?? undefined }}
        onPress={onPress}
      />
    );
  };

  const frontPanel = (device: Device) => {
    const type = model.typeOf(device);
    const ports = model.portsOf(device).filter((port) => port.type !== "power");
    const groups = frontPanelGroups(ports);
    const rows = portRowsOf({ ...type, ports });
    return (
      <div className="io-panel" data-role="io-panel" data-device-id={device.id} style={{ borderTopColor: type.color ?? "#334155" }}>
        <div className="io-banks">
          {portBlocks(groups.mainPorts, rows).map((columns, bank) => {
            const bankRows = Math.max(0, ...columns.map((column) => column.length));
            return (
              <div key={bank} className="io-bank">
                {columns.map((column, c) => (
                  <div key={c} className="io-column">
                    {column.map((port, r) => jackOf(device, port, labelPlacement(r, bankRows)))}
                  </div>
                ))}
              </div>
            );
          })}
        </div>
        {groups.otherSides.map(({ side, ports: sidePorts }) => (
          <div key={side} className="io-side">
            <h5>
              {
                // i18n-marked: SIDE_NAMES
                translate(SIDE_NAMES[side] ?? side)
              }
            </h5>
            <div className="io-column-row">{sidePorts.map((port) => jackOf(device, port, "above"))}</div>
          </div>
        ))}
      </div>
    );
  };

  const poeSummary = (device: Device) => {
    const source = analyzePoeOnce(devices, connections).sources.find((entry) => entry.deviceId === device.id);
    if (!source) return null;
    return (
      <p className={source.overBudget ? "io-poe warning" : "io-poe"} data-role="io-poe">
        {translate("PoE: {0} / {1} W usati · {2} dispositivi alimentati", [String(Math.round(source.allocatedWatts * 10) / 10), String(source.budgetWatts), String(source.consumers.length)])}
      </p>
    );
  };

  const details = () => {
    if (multi.length > 0) {
      return (
        <div data-role="io-multi">
          <p>{translatePlural(multi.length, "{n} porta selezionata", "{n} porte selezionate")}</p>
          <label className="io-field">
            <span>{translate("Assegna VLAN")}</span>
            <select
              value=""
              disabled={!canEdit}
              data-role="io-multi-vlan"
              onChange={(event) => {
                if (event.target.value === "") return;
                const vlanId = event.target.value === "none" ? null : event.target.value;
                project.setSwitchPorts(multi.map((jack) => ({ deviceId: jack.deviceId, portId: jack.portId, patch: vlanPortPatch(recordOf(jack.deviceId, jack.portId), vlanId) })));
                setMulti([]);
              }}
            >
              <option value="">{translate("Scegli VLAN…")}</option>
              <option value="none">{translate("Nessuna")}</option>
              {vlans.map((vlan) => (
                <option key={vlan.id} value={vlan.id}>
                  {vlan.number} · {vlan.name}
                </option>
              ))}
            </select>
          </label>
          <button type="button" onClick={() => setMulti([])}>
            {translate("Deseleziona tutto")}
          </button>
        </div>
      );
    }
    if (picker) {
      return (
        <ConnectionPicker
          origin={picker}
          devices={devices}
          model={model}
          signalTypes={signalTypes}
          onClose={() => setPicker(null)}
          onPick={(row) => {
            setPicker(null);
            if (canEdit) connect(picker, { deviceId: row.deviceId, portId: row.portId, type: row.type });
          }}
        />
      );
    }
    const device = selectedPort ? model.byId.get(selectedPort.deviceId) : undefined;
    const port = device && selectedPort ? model.portsOf(device).find((entry) => entry.id === selectedPort.portId) : undefined;
    if (!device || !port) {
      return (
        <p className="muted">
          {translate(
            "Click su una porta per vederne i dettagli e assegnarle una VLAN. Trascina da una porta a un'altra compatibile per collegarle; rilascia fuori da un pannello per cercare il dispositivo di destinazione.",
          )}
        </p>
      );
    }
    const link = model.linkAt(device.id, port.id);
    const peerDevice = link?.peerDeviceId ? model.byId.get(link.peerDeviceId) : undefined;
    const peerPort = peerDevice ? model.portsOf(peerDevice).find((entry) => entry.id === link?.peerPortId) : undefined;
    const record = recordOf(device.id, port.id);
    const override = typeof port.statusOverride === "string" ? port.statusOverride : "";
    return (
      <div className="io-details" data-role="io-port-details" data-device-id={device.id} data-port-id={port.id}>
        <h4>{translate("Porta")}</h4>
        <p>
          {device.label} · {port.label}
        </p>
        <p className="muted">{[signalTypes.get(port.type)?.label ?? port.type, port.speed, port.poeClass].filter((value) => typeof value === "string" && value !== "").join(" · ")}</p>
        {link && (
          <label className="io-field">
            <span>{translate("Stato")}</span>
            <select
              value={override}
              disabled={!canEdit}
              data-role="io-status"
              onChange={(event) => project.setDevicePorts(device.id, portsWithOverride(model.portsOf(device), port.id, event.target.value === "" ? null : (event.target.value as StatusOverride)))}
            >
              <option value="">{translate("Automatico")}</option>
              {(["occupied", "poe", "uplink"] as const).map((status) => (
                <option key={status} value={status}>
                  {
                    // i18n-marked: PORT_STATUS_STYLES
                    translate(PORT_STATUS_STYLES[status].label)
                  }
                </option>
              ))}
            </select>
            <span className="muted">{translate("Forza lo stato mostrato su questa porta invece di dedurlo automaticamente.")}</span>
          </label>
        )}
        <label className="io-field">
          <span>{translate("VLAN")}</span>
          <select
            value={typeof record?.untaggedVlanId === "string" ? record.untaggedVlanId : ""}
            disabled={!canEdit || !isNetworkPort(port.type)}
            data-role="io-port-vlan"
            onChange={(event) => project.setSwitchPort(device.id, port.id, vlanPortPatch(record, event.target.value === "" ? null : event.target.value))}
          >
            <option value="">{translate("Nessuna")}</option>
            {vlans.map((vlan) => (
              <option key={vlan.id} value={vlan.id}>
                {vlan.number} · {vlan.name}
              </option>
            ))}
          </select>
        </label>
        {link && peerDevice ? (
          <div data-role="io-linked">
            <h5>{translate("Collegata a")}</h5>
            <p>{peerDevice.label}</p>
            <p className="muted">
              {peerPort?.label ?? link.peerPortId} · {link.connection.code}
            </p>
            <button
              type="button"
              data-role="io-unplug"
              disabled={!canEdit}
              onClick={() => {
                project.removeConnection(link.connection.id, { deviceId: device.id, portId: port.id });
                setUnplugged((was) => rememberUnplugged(was, { deviceId: peerDevice.id, portId: link.peerPortId ?? "" }));
              }}
            >
              {translate("Scollega")}
            </button>
          </div>
        ) : (
          <p className="muted">{translate("Libera — trascina per collegarla.")}</p>
        )}
      </div>
    );
  };

  const legend =
    subView === "panel" ? (
      PORT_STATUSES.map((status) => (
        <span key={status} className="io-legend-item">
          <span className="io-dot" style={{ background: light && PORT_STATUS_STYLES[status].lightFill ? PORT_STATUS_STYLES[status].lightFill : PORT_STATUS_STYLES[status].fill }} />
          {
            // i18n-marked: PORT_STATUS_STYLES
            translate(PORT_STATUS_STYLES[status].label)
          }
        </span>
      ))
    ) : (
      <>
        <span className="io-legend-item">
          <span className="io-dot io-dot-empty" />
          {translate("Nessuna VLAN")}
        </span>
        {vlans.map((vlan) => (
          <span key={vlan.id} className="io-legend-item">
            <span className="io-dot" style={{ background: vlan.color }} />
            {vlan.number} · {vlan.name}
          </span>
        ))}
      </>
    );

  const deviceCard = (device: Device) => (
    <div className="io-device-card" data-role="io-device-card" data-device-id={device.id}>
      <strong>{device.label}</strong>
      <FreeJacks device={device} ports={freeLanPorts(device, model)} model={model} light={light} onPress={onPress} />
    </div>
  );

  return (
    <div className="io-layout" data-role="io-page">
      <SidePanel label={translate("Switch e dispositivi")} side="left" desktopCollapsible className="io-left">
        <div className="io-tabs" role="tablist">
          {(
            [
              ["switches", translate("Switch")],
              ["unassigned", translate("Da assegnare")],
              ["removed", translate("Rimossi{0}", [removed.length > 0 ? ` (${removed.length})` : ""])],
              ["vlans", translate("VLAN")],
            ] as const
          ).map(([key, label]) => (
            <button key={key} type="button" role="tab" aria-selected={tab === key} data-tab={key} onClick={() => setTab(key)}>
              {label}
            </button>
          ))}
        </div>
        {tab === "switches" && (
          <SwitchList
            groups={switchGroups}
            model={model}
            selectedId={selectedSwitch?.id ?? null}
            light={light}
            onSelect={selectSwitch}
            onPress={onPress}
          />
        )}
        {tab === "unassigned" && (others.length === 0 ? <p className="muted">{translate("Nessun dispositivo con porte libere collegabili.")}</p> : <DeviceGroupList groups={otherGroups} role="io-unassigned" card={deviceCard} />)}
        {tab === "removed" &&
          (removed.length === 0 ? (
            <p className="muted">{translate("Nessun dispositivo scollegato in questa sessione.")}</p>
          ) : (
            <div data-role="io-removed">
              {removed.map((device) => (
                <div key={device.id}>{deviceCard(device)}</div>
              ))}
            </div>
          ))}
        {tab === "vlans" && <VlanTypesPanel canEdit={canEdit} />}
      </SidePanel>

      <div className="io-centre">
        <div className="io-toolbar">
          <span role="group" className="io-toggles">
            {(
              [
                ["panel", translate("Stato porte")],
                ["vlan", translate("VLAN")],
              ] as const
            ).map(([key, label]) => (
              <button
                key={key}
                type="button"
                aria-pressed={subView === key}
                data-subview={key}
                onClick={() => {
                  setSubView(key);
                  if (key === "panel") {
                    setMultiSelect(false);
                    setMulti([]);
                  }
                }}
              >
                {label}
              </button>
            ))}
          </span>
          <label>
            <span>{translate("Etichette")}</span>
            <select value={labelMode} data-role="io-label-mode" onChange={(event) => setLabelMode(event.target.value as PortLabelMode)}>
              <option value="name">{translate("Nome")}</option>
              <option value="code">{translate("Codice")}</option>
              <option value="cable">{translate("Cavo")}</option>
              <option value="poe">PoE</option>
            </select>
          </label>
          {subView === "vlan" && (
            <button
              type="button"
              aria-pressed={multiSelect}
              data-role="io-multi-select"
              title={translate("Seleziona più porte per assegnare una VLAN a tutte in un colpo solo")}
              onClick={() => {
                setMultiSelect((was) => !was);
                setMulti([]);
              }}
            >
              {translate("☑ Selezione multipla")}
            </button>
          )}
          <ViewTextSettings viewKey="ioMapping" variant="toolbar" />
        </div>
        {selectedSwitch ? (
          <section className="io-switch" data-role="io-selected-switch" data-device-id={selectedSwitch.id}>
            <h3>{selectedSwitch.label}</h3>
            <p className="muted">
              {[(typeof selectedSwitch.uniqueCode === "string" && selectedSwitch.uniqueCode) || model.typeOf(selectedSwitch).partNumber || "", translatePlural(model.portsOf(selectedSwitch).filter((port) => port.type !== "power").length, "{n} porta", "{n} porte")]
                .filter((value) => value !== "")
                .join(" · ")}
            </p>
            {poeSummary(selectedSwitch)}
            {frontPanel(selectedSwitch)}
            <div className="io-legend" data-role="io-legend">
              {legend}
            </div>
            {subView === "vlan" && <p className="muted">{translate("Click su una porta per assegnarle una VLAN dal pannello a destra. Trascina per collegarla o ricollegarla.")}</p>}
          </section>
        ) : (
          <p className="muted">{translate("Seleziona un dispositivo di rete dalla lista a sinistra.")}</p>
        )}
      </div>

      <SidePanel label={translate("Dettagli porta")} side="right" desktopCollapsible className="io-right">
        {details()}
      </SidePanel>

      {browserPrinting && !suppressOwnPrint && selectedSwitchId && <OwnPrintPage switchId={selectedSwitchId} subView={subView} portLabelMode={labelMode} />}

      {drag && (
        <svg className="io-drag-line" aria-hidden="true">
          <line
            x1={drag.start.x}
            y1={drag.start.y}
            x2={drag.pointer.x}
            y2={drag.pointer.y}
            stroke={signalTypes.get(drag.origin.type)?.color ?? "#38bdf8"}
            strokeWidth={2}
            strokeDasharray="6 4"
          />
        </svg>
      )}
    </div>
  );
}

/**
 * The selected switch's printable page, for the browser's print while the view is open; outside the
 * workspace, which the print leaves out.
 */
function OwnPrintPage({ switchId, subView, portLabelMode }: { switchId: string; subView: IoSubView; portLabelMode: PortLabelMode }) {
  const state = presentProjectState();
  if (!state) return null;
  return createPortal(<FrontPanelPrintSheets snapshot={buildProjectBundle(state)} scope={{ kind: "switch", id: switchId }} choices={{ subView, portLabelMode }} />, document.body);
}
