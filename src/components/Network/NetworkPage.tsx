// The network view: the IP plan, subnets, VLANs, switch ports, the network schedule and the
// problems of the network checks. It records and checks; it configures no device.
import { memo, useCallback, useEffect, useMemo, useState } from "react";
import { translate, translatePlural } from "../../i18n";
import type { Vlan, Zone } from "../../model/catalogRecords";
import { storedText, type Device } from "../../model/records";
import { csvBlob } from "../../exports/csv";
import { exportFileName } from "../../exports/fileNames";
import { networkScheduleCsv, networkScheduleXlsx } from "../../exports/networkSchedule";
import { registerViewExportActions } from "../../exports/viewExportActions";
import { readTitleBlock } from "../../model/titleBlock";
import { saveFileAs } from "../../platform/fileBridge";
import { useProject } from "../../provider/ProjectProvider";
import { useFloors, useVlans, useZones } from "../../stores/hooks";
import { upsertVlan } from "../../stores/vlanStore";
import { randomUuid } from "../../storage/randomUuid";
import { subnetUsage, vlanUsage } from "../../utils/network/addressing";
import { newSubnetFields } from "../../utils/network/records";
import {
  filterNetworkRows,
  findingsByInterface,
  firstInterfaceOnDevice,
  modeCounts,
  networkRows,
  newVlanFields,
  NO_FILTER,
  rowHaystack,
  rowStatus,
  scheduleGroups,
  SCHEDULE_COLUMNS,
  sortNetworkRows,
  vlanText,
  type NetworkRow,
  type RowFilters,
  type ScheduleGrouping,
  type SortKey,
} from "../../utils/networkSchedule";
import { groupRowsByFloor, resolvedDeviceZoneKey } from "../../utils/zones";
import { compareNatural } from "../../utils/naturalOrder";
import { Chip } from "../Commissioning/Chip";
import { lastByIdentity } from "../Commissioning/lastByIdentity";
import { useChangeActor } from "../Commissioning/useChangeActor";
import { useZoneRows } from "../Commissioning/useCommissioningData";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { useRevealIntent } from "../GoTo/useRevealIntent";
import { PHONE_QUERY, useMediaQuery } from "../useMediaQuery";
import { WindowedRows } from "../WindowedRows";
import { LazySelect } from "../LazySelect";
import { InterfaceSheet, SubnetSheet, VlanSheet, vlanLabel } from "./NetworkSheets";
import { ProblemsList } from "./ProblemsList";
import { SwitchPortList } from "./SwitchPortList";
import { useNetworkData, usePoeAnalysis, type NetworkData } from "./useNetworkData";
import { vocabularyEntry } from "../../utils/commissioning/texts";
import { ADDRESS_MODES } from "../../utils/network/records";
import "../Commissioning/commissioning.css";
import "./network.css";

type Tab = "plan" | "subnets" | "vlans" | "switches" | "schedule" | "problems";
const PAGE = 200;

const rowsOf = lastByIdentity((devices: readonly Device[], zones: readonly Zone[], data: NetworkData) => {
  const rows = networkRows({ devices, zones, index: data.index, problems: findingsByInterface(data.checks) });
  return { rows, haystacks: new Map(rows.map((row) => [row, rowHaystack(row)])) };
});

/** The IP plan's rows and their search texts, built once per project change. */
export function useNetworkRows(): { rows: NetworkRow[]; haystacks: ReadonlyMap<NetworkRow, string> } {
  const { devices } = useProject();
  return rowsOf(devices, useZones(), useNetworkData());
}

export function NetworkPage() {
  const project = useProject();
  const vlans = useVlans();
  const data = useNetworkData();
  const [tab, setTab] = useState<Tab>("plan");
  const [filters, setFilters] = useState<RowFilters>(NO_FILTER);
  const [query, setQuery] = useState("");

  useRevealIntent("network", (target) => {
    setTab("plan");
    if (target.type === "device") {
      const device = data.index.devicesById.get(target.id);
      const text = device ? storedText(device.uniqueCode).trim() || storedText(device.label) : "";
      setQuery(text);
      setFilters({ ...NO_FILTER });
    } else if (target.type === "subnet") setFilters({ ...NO_FILTER, subnet: target.id });
    else if (target.type === "vlan") setFilters({ ...NO_FILTER, vlan: target.id });
  });

  const problems = data.checks.errors.length + data.checks.warnings.length;
  const tabs: [Tab, string][] = [
    ["plan", translate("IP Plan")],
    ["subnets", translate("Subnet")],
    ["vlans", translate("VLAN")],
    ["switches", translate("Switch")],
    ["schedule", translate("Network Schedule")],
    ["problems", problems > 0 ? `${translate("Problemi")} ${problems}` : translate("Problemi")],
  ];
  return (
    <div className="network-page" data-role="network-page">
      <header className="page-header">
        <h2>{translate("Network Engineering")}</h2>
        <span className="muted">
          {translate("Interfacce: {0} · Subnet: {1} · VLAN: {2} · Errori: {3} · Avvisi: {4}", [
            String(project.networkInterfaces.length),
            String(project.subnets.length),
            String(vlans.length),
            String(data.checks.errors.length),
            String(data.checks.warnings.length),
          ])}
        </span>
      </header>
      <div className="tabs" role="tablist" aria-label={translate("Sezioni rete")}>
        {tabs.map(([value, label]) => (
          <button key={value} type="button" role="tab" className="tab" aria-selected={tab === value} data-tab={value} onClick={() => setTab(value)}>
            {label}
          </button>
        ))}
      </div>
      {tab === "plan" && <PlanTab filters={filters} setFilters={setFilters} query={query} setQuery={setQuery} />}
      {tab === "subnets" && <SubnetsTab />}
      {tab === "vlans" && <VlansTab />}
      {tab === "switches" && <SwitchesTab />}
      {tab === "schedule" && <ScheduleTab />}
      {tab === "problems" && <ProblemsTab />}
    </div>
  );
}

const SORTABLE: [SortKey, string][] = [
  ["device", "Dispositivo"],
  ["zone", "Zona"],
  ["name", "Interfaccia"],
  ["port", "Porta"],
  ["mac", "MAC"],
  ["hostname", "Hostname"],
  ["modeLabel", "Modo"],
  ["ipSort", "IPv4"],
  ["subnet", "Subnet"],
  ["vlan", "VLAN"],
  ["switch", "Switch / porta"],
];

// Dispositivo, Zona, Interfaccia, Porta, MAC, Hostname, Modo, IPv4, Subnet, VLAN, Switch / porta, Stato.
/** A plan row's height as drawn (two lines: the device and its code). */
const PLAN_ROW_PX = 52;
const PLAN_WIDTHS = ["12%", "8%", "9%", "5%", "10%", "8%", "8%", "8%", "7%", "6%", "9%", "10%"];

function columnLabel(key: SortKey): string {
  switch (key) {
    case "device":
      return translate("Dispositivo");
    case "zone":
      return translate("Zona");
    case "name":
      return translate("Interfaccia");
    case "port":
      return translate("Porta");
    case "mac":
      return translate("MAC");
    case "hostname":
      return translate("Hostname");
    case "modeLabel":
      return translate("Modo");
    case "ipSort":
      return translate("IPv4");
    case "subnet":
      return translate("Subnet");
    case "vlan":
      return translate("VLAN");
    case "switch":
      return translate("Switch / porta");
  }
}

function PlanTab({ filters, setFilters, query, setQuery }: { filters: RowFilters; setFilters(next: RowFilters): void; query: string; setQuery(next: string): void }) {
  const project = useProject();
  const actor = useChangeActor();
  const phone = useMediaQuery(PHONE_QUERY);
  const vlans = useVlans();
  const floors = useFloors();
  const zoneRows = useZoneRows();
  const data = useNetworkData();
  const { rows, haystacks } = useNetworkRows();
  const [sort, setSort] = useState<{ key: SortKey; descending: boolean }>({ key: "ipSort", descending: false });
  const [shown, setShown] = useState(PAGE);
  const [sheet, setSheet] = useState<string | null>(null);
  const counts = useMemo(() => modeCounts(rows), [rows]);
  const zoneLabels = useMemo(() => {
    const present = new Set(rows.map((row) => row.zone));
    return groupRowsByFloor(zoneRows, floors)
      .flatMap((group) => group.rows.map((row) => row.label))
      .filter((label) => present.delete(label))
      .concat([...present].sort(compareNatural));
  }, [rows, zoneRows, floors]);
  // Hundreds of zones on a large site: the filter builds its options when it is first reached.
  const zoneOptions = useMemo(() => [{ value: "", label: translate("Tutte le zone") }, ...zoneLabels.map((label) => ({ value: label, label }))], [zoneLabels]);
  // Sorted once per change of the rows or the order; a keystroke only filters the sorted rows.
  const sorted = useMemo(() => sortNetworkRows(rows, sort.key, sort.descending), [rows, sort]);
  const filtered = useMemo(() => filterNetworkRows(sorted, { ...filters, search: query.trim().toLowerCase() }, haystacks), [sorted, filters, query, haystacks]);
  const sortedSubnets = useMemo(
    () => [...project.subnets].sort((a, b) => compareNatural(storedText(a.name).trim() || storedText(a.cidr), storedText(b.name).trim() || storedText(b.cidr))),
    [project.subnets],
  );
  const { addNetworkInterface } = project;
  const { index } = data;
  const addInterface = useCallback(
    (row: NetworkRow) => {
      const device = index.devicesById.get(row.deviceId);
      if (!device) return;
      setSheet(addNetworkInterface(firstInterfaceOnDevice(device, index.portsByDevice.get(device.id) ?? []), actor));
    },
    [index, addNetworkInterface, actor],
  );
  const openInterface = useCallback((row: NetworkRow) => row.iface && setSheet(String(row.iface.id)), []);
  const set = (patch: Partial<RowFilters>) => {
    setFilters({ ...filters, ...patch });
    setShown(PAGE);
  };
  const header = (key: SortKey) => {
    const active = sort.key === key;
    return (
      <th key={key}>
        <button
          type="button"
          className="link"
          title={translate("Ordina per {0}", [columnLabel(key)])}
          onClick={() => setSort(active ? { key, descending: !sort.descending } : { key, descending: false })}
        >
          {columnLabel(key)} {active ? (sort.descending ? "▼" : "▲") : ""}
        </button>
      </th>
    );
  };
  return (
    <div data-role="ip-plan">
      <div className="filters">
        <input type="search" value={query} placeholder={translate("Cerca dispositivo, IP, MAC, hostname…")} aria-label={translate("Cerca")} data-role="plan-search" onChange={(event) => setQuery(event.target.value)} />
        <select value={filters.subnet} aria-label={translate("Filtra per subnet")} data-role="plan-subnet" onChange={(event) => set({ subnet: event.target.value })}>
          <option value="">{translate("Tutte le subnet")}</option>
          <option value="none">{translate("Senza subnet")}</option>
          {sortedSubnets.map((subnet) => (
            <option key={String(subnet.id)} value={String(subnet.id)}>
              {storedText(subnet.name).trim() || storedText(subnet.cidr)}
            </option>
          ))}
        </select>
        <select value={filters.vlan} aria-label={translate("Filtra per VLAN")} data-role="plan-vlan" onChange={(event) => set({ vlan: event.target.value })}>
          <option value="">{translate("Tutte le VLAN")}</option>
          <option value="none">{translate("Senza VLAN")}</option>
          {vlans.map((vlan) => (
            <option key={vlan.id} value={vlan.id}>
              {vlanLabel(vlan)}
            </option>
          ))}
        </select>
        <LazySelect value={filters.zone} options={zoneOptions} aria-label={translate("Filtra per zona")} onChange={(event) => set({ zone: event.target.value })} />
        <select value={filters.mode} aria-label={translate("Filtra per indirizzamento")} onChange={(event) => set({ mode: event.target.value })}>
          <option value="">{translate("Ogni indirizzamento")}</option>
          <option value="static">{translate("Statico ({0})", [String(counts.static)])}</option>
          <option value="dhcp">{translate("DHCP ({0})", [String(counts.dhcp)])}</option>
          <option value="unassigned">{translate("Non configurato ({0})", [String(counts.unassigned)])}</option>
          <option value="none">{translate("Senza interfaccia ({0})", [String(counts.none)])}</option>
        </select>
        <label className="check">
          <input type="checkbox" checked={filters.problemsOnly} onChange={(event) => set({ problemsOnly: event.target.checked })} />
          {translate("Solo con problemi")}
        </label>
      </div>
      <p className="muted" data-role="plan-count">
        {translatePlural(
          rows.length,
          "{0} di {n} riga · una riga per interfaccia (e per ogni dispositivo di rete senza interfacce)",
          "{0} di {n} righe · una riga per interfaccia (e per ogni dispositivo di rete senza interfacce)",
          [String(filtered.length)],
        )}
      </p>
      {filtered.length === 0 ? (
        <p className="muted empty">{translate("Nessuna riga corrisponde ai filtri.")}</p>
      ) : phone ? (
        <ul className="rows">
          {filtered.slice(0, shown).map((row) => (
            <PlanCard key={row.key} row={row} onOpen={() => (row.iface ? setSheet(String(row.iface.id)) : addInterface(row))} canEdit={project.canEdit} />
          ))}
        </ul>
      ) : (
        <table className="table" data-role="plan-table">
          <colgroup>
            {PLAN_WIDTHS.map((width, i) => (
              <col key={i} style={{ width }} />
            ))}
          </colgroup>
          <thead>
            <tr>{SORTABLE.map(([key]) => header(key))}<th>{translate("Stato")}</th></tr>
          </thead>
          <WindowedRows
            rows={filtered.slice(0, shown)}
            columns={PLAN_WIDTHS.length}
            rowHeightGuess={PLAN_ROW_PX}
            render={(row) => <PlanRow key={row.key} row={row} canEdit={project.canEdit} onOpen={openInterface} onAdd={addInterface} />}
          />
        </table>
      )}
      {filtered.length > shown && (
        <button type="button" className="touch more" onClick={() => setShown((was) => was + PAGE)}>
          {translate("Mostra altri ({0})", [String(filtered.length - shown)])}
        </button>
      )}
      {sheet !== null && <InterfaceSheet interfaceId={sheet} onClose={() => setSheet(null)} />}
    </div>
  );
}

function Address({ row }: { row: NetworkRow }) {
  if (row.ipv4 !== "") return <span className="mono">{row.ipv4}</span>;
  if (row.observedIp !== "")
    return (
      <span className="mono muted" title={translate("IP rilevato in campo")}>
        {row.observedIp}
        {translate(" (ril.)")}
      </span>
    );
  return null;
}

function StatusCell({ row }: { row: NetworkRow }) {
  const status = rowStatus(row);
  if (!status) return null;
  return (
    <span className={status.level === "error" ? "tone-text-bad" : "tone-text-warn"} title={status.all}>
      {status.text}
      {status.more > 0 && ` (+${status.more})`}
    </span>
  );
}

/** One row of the IP plan; a row that did not change is not drawn again. */
const PlanRow = memo(function PlanRow({ row, canEdit, onOpen, onAdd }: { row: NetworkRow; canEdit: boolean; onOpen(row: NetworkRow): void; onAdd(row: NetworkRow): void }) {
  const mode = vocabularyEntry(ADDRESS_MODES, row.mode);
  return (
    <tr data-role="plan-row" data-row-key={row.key}>
      <td>
        {row.device}
        {row.code !== "" && <div className="muted">{row.code}</div>}
      </td>
      <td>{row.zone}</td>
      <td>
        {row.iface ? (
          <button type="button" className="link" data-role="open-interface" onClick={() => onOpen(row)}>
            {row.name.trim() || translate("(senza nome)")}
          </button>
        ) : canEdit ? (
          <button type="button" className="link" data-role="add-interface" onClick={() => onAdd(row)}>
            {translate("+ Aggiungi interfaccia")}
          </button>
        ) : null}
      </td>
      <td>{row.port}</td>
      <td>
        <span className="mono">{row.mac}</span>
      </td>
      <td>{row.hostname}</td>
      <td>{row.mode === "none" ? <span className="muted">{row.modeLabel}</span> : <span className="status-dot-line"><span className={`status-dot tone-${mode.tone ?? "none"}`} />{row.modeLabel}</span>}</td>
      <td>
        <Address row={row} />
      </td>
      <td>{row.subnet || row.cidr}</td>
      <td>{row.vlan}</td>
      <td>{row.link === "ambiguous" ? translate("non risolto") : [row.switch, row.switchPort].filter((part) => part !== "").join(" · ")}</td>
      <td>
        <StatusCell row={row} />
      </td>
    </tr>
  );
});

function PlanCard({ row, canEdit, onOpen }: { row: NetworkRow; canEdit: boolean; onOpen(): void }) {
  const mode = vocabularyEntry(ADDRESS_MODES, row.mode);
  const shownProblems = row.problems.filter((problem) => problem.level !== "info").length;
  return (
    <li>
      <button type="button" className="list-row touch" data-role="plan-row" data-row-key={row.key} disabled={!row.iface && !canEdit} onClick={onOpen}>
        <span className="list-row-main">
          <strong>
            {row.device}
            {row.iface && ` · ${row.name.trim() || translate("(senza nome)")}`}
          </strong>
          <span className="muted">
            <Address row={row} /> {row.mac}
          </span>
          <span className="muted">{[row.subnet || row.cidr, row.vlan, row.switchPort].filter((part) => part !== "").join(" · ") || row.zone}</span>
        </span>
        <span className="list-row-side">
          {row.iface ? <Chip tone={mode.tone}>{row.modeLabel}</Chip> : <Chip>{translate("+ Aggiungi")}</Chip>}
          {shownProblems > 0 && <Chip tone="bad">{translatePlural(shownProblems, "1 problema", "{n} problemi")}</Chip>}
        </span>
      </button>
    </li>
  );
}

function SubnetsTab() {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const data = useNetworkData();
  const [sheet, setSheet] = useState<string | null>(null);
  const add = () => setSheet(project.addSubnet({ ...newSubnetFields(), name: translate("Nuova subnet") }));
  return (
    <div data-role="subnets-tab">
      {project.canEdit && (
        <button type="button" className="touch primary" onClick={add}>
          {translate("+ Nuova subnet")}
        </button>
      )}
      {project.subnets.length === 0 ? (
        <p className="muted empty">{translate("Nessuna subnet definita.")}</p>
      ) : (
        <ul className="rows">
          {project.subnets.map((subnet) => {
            const id = String(subnet.id);
            const usage = subnetUsage(subnet, project.networkInterfaces);
            const vlan = typeof subnet.vlanId === "string" ? data.index.vlansById.get(subnet.vlanId) : undefined;
            const details = [vlan ? vlanLabel(vlan) : "", storedText(subnet.gateway).trim() !== "" ? translate("gw {0}", [storedText(subnet.gateway).trim()]) : "", storedText(subnet.dhcpStart) !== "" || storedText(subnet.dhcpEnd) !== "" ? translate("DHCP {0}–{1}", [storedText(subnet.dhcpStart), storedText(subnet.dhcpEnd)]) : ""].filter((part) => part !== "");
            return (
              <li key={id} className="subnet-line">
                <button type="button" className="list-row touch" data-role="subnet-row" onClick={() => setSheet(id)}>
                  <span className="list-row-main">
                    <strong>
                      {storedText(subnet.name).trim() || translate("(senza nome)")} <span className="mono muted">{storedText(subnet.cidr)}</span>
                    </strong>
                    <span className="muted">{details.length > 0 ? details.join(" · ") : "—"}</span>
                  </span>
                  <span className="list-row-side">
                    {usage ? (
                      <span className="muted">
                        {translatePlural(usage.members.length, "{n} interfaccia", "{n} interfacce")} · {translatePlural(usage.staticUsed, "{n} statico", "{n} statici")} ·{" "}
                        {translatePlural(usage.free, "{n} libero", "{n} liberi")} / {usage.cidr.hostCount}
                      </span>
                    ) : (
                      <span className="tone-text-bad">{translate("CIDR non valido")}</span>
                    )}
                  </span>
                </button>
                <button type="button" className="link touch" onClick={() => navigation.goTo({ screen: "subnet", id })}>
                  {translate("Interfacce ›")}
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {sheet !== null && <SubnetSheet subnetId={sheet} onClose={() => setSheet(null)} />}
    </div>
  );
}

function VlansTab() {
  const project = useProject();
  const vlans = useVlans();
  const [sheet, setSheet] = useState<string | null>(null);
  const add = () => {
    const fields = newVlanFields(vlans);
    if (!fields) return;
    setSheet(upsertVlan(`vlan-${randomUuid()}`, fields));
  };
  return (
    <div data-role="vlans-tab">
      {/* The VLAN store checks no rights: only editors are offered its writes. */}
      {project.canEdit && (
        <button type="button" className="touch primary" data-role="new-vlan" onClick={add}>
          {translate("+ Nuova VLAN")}
        </button>
      )}
      {vlans.length === 0 ? (
        <p className="muted empty">{translate("Nessuna VLAN definita.")}</p>
      ) : (
        <ul className="rows">
          {vlans.map((vlan) => (
            <VlanLine key={vlan.id} vlan={vlan} onOpen={() => setSheet(vlan.id)} />
          ))}
        </ul>
      )}
      {sheet !== null && <VlanSheet vlanId={sheet} onClose={() => setSheet(null)} />}
    </div>
  );
}

function VlanLine({ vlan, onOpen }: { vlan: Vlan; onOpen(): void }) {
  const project = useProject();
  const usage = vlanUsage(vlan.id, project);
  const valid = typeof vlan.number === "number" && Number.isInteger(vlan.number) && vlan.number >= 1 && vlan.number <= 4094;
  const subnets = usage.subnets.map((subnet) => [storedText(subnet.name).trim(), storedText(subnet.cidr)].filter((part) => part !== "").join(" "));
  const details = [storedText(vlan.description).trim(), ...subnets].filter((part) => part !== "");
  return (
    <li>
      <button type="button" className="list-row touch" data-role="vlan-row" data-vlan-number={String(vlan.number)} onClick={onOpen}>
        <span className="list-row-main">
          <strong>
            <span className="signal-swatch" style={{ background: storedText(vlan.color) || "#64748b" }} aria-hidden="true" /> {translate("VLAN")} {vlanText(vlan)}
            {!valid && <span className="tone-text-bad"> {translate("ID non valido")}</span>}
          </strong>
          <span className="muted">{details.length > 0 ? details.join(" · ") : "—"}</span>
        </span>
        <span className="list-row-side muted">{translatePlural(usage.switchPorts.length, "{n} porta", "{n} porte")}</span>
      </button>
    </li>
  );
}

function SwitchesTab() {
  const project = useProject();
  const poe = usePoeAnalysis();
  const zones = useZones();
  const floors = useFloors();
  const zoneRows = useZoneRows();
  const data = useNetworkData();
  const switches = useMemo(() => project.devices.filter((device) => data.index.typeByDevice.get(device.id)?.isSwitch === true), [project.devices, data]);
  const groups = useMemo(() => {
    const byKey = new Map<string, Device[]>();
    for (const device of switches) {
      const key = resolvedDeviceZoneKey(device, zones);
      byKey.set(key, [...(byKey.get(key) ?? []), device]);
    }
    const ordered: { label: string; devices: Device[] }[] = [];
    for (const group of groupRowsByFloor(zoneRows, floors)) {
      for (const row of group.rows) {
        const members = byKey.get(row.key);
        if (!members) continue;
        byKey.delete(row.key);
        ordered.push({ label: [group.label, row.label].filter((part) => part !== null && part !== "").join(" · "), devices: members });
      }
    }
    for (const [key, members] of byKey) ordered.push({ label: key, devices: members });
    return ordered;
  }, [switches, zones, zoneRows, floors]);
  const [chosen, setChosen] = useState<string | null>(null);
  if (switches.length === 0) return <p className="muted empty">{translate("Nessuno switch nel progetto (tipi con “isSwitch”).")}</p>;
  const device = switches.find((entry) => entry.id === chosen) ?? groups[0]!.devices[0]!;
  const source = poe.sources.find((entry) => entry.deviceId === device.id);
  return (
    <div data-role="switches-tab">
      <select value={device.id} aria-label={translate("Scegli switch")} onChange={(event) => setChosen(event.target.value)}>
        {groups.map((group) => (
          <optgroup key={group.label} label={group.label}>
            {group.devices.map((entry) => (
              <option key={entry.id} value={entry.id}>
                {[storedText(entry.label), storedText(entry.uniqueCode)].filter((part) => part !== "").join(" · ")}
              </option>
            ))}
          </optgroup>
        ))}
      </select>
      {source && (
        <p>
          {translate("PoE (analisi canonica):")} {source.allocatedWatts} W / {source.budgetWatts} W{source.overBudget && <span className="tone-text-bad"> {translate("· oltre budget")}</span>}
        </p>
      )}
      <SwitchPortList device={device} />
    </div>
  );
}

function ScheduleTab() {
  const { rows } = useNetworkRows();
  const { titleBlock } = useProject();
  const projectName = readTitleBlock(titleBlock).projectName;
  const [grouping, setGrouping] = useState<ScheduleGrouping>("subnet");
  const [failed, setFailed] = useState(false);
  const groups = useMemo(() => scheduleGroups(rows, grouping), [rows, grouping]);
  useNetworkScheduleExports(rows, grouping, projectName, setFailed);
  const options: [ScheduleGrouping, string][] = [
    ["none", translate("Nessuno")],
    ["subnet", translate("Subnet")],
    ["vlan", translate("VLAN")],
    ["zone", translate("Zona")],
    ["switch", translate("Switch")],
    ["device", translate("Dispositivo")],
  ];
  return (
    <div data-role="schedule-tab">
      <div className="filters">
        <label className="inline-field">
          <span>{translate("Raggruppa per")}</span>
          <select value={grouping} data-role="schedule-grouping" onChange={(event) => setGrouping(event.target.value as ScheduleGrouping)}>
            {options.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </label>
        {failed && (
          <span className="tone-text-bad" role="alert" data-role="export-failed">
            {translate("Esportazione non riuscita.")}
          </span>
        )}
      </div>
      <p className="muted">{translate("Tutte le interfacce del progetto (nessun filtro di schermo). L'export (🖨 Esporta / Stampa in alto) contiene le stesse righe.")}</p>
      {groups.length === 0 ? (
        <p className="muted empty">{translate("Nessuna interfaccia di rete definita.")}</p>
      ) : (
        <table className="table" data-role="schedule-table">
          <thead>
            <tr>
              {SCHEDULE_COLUMNS.map(([key, label]) => (
                // i18n-marked: the headers of SCHEDULE_COLUMNS
                <th key={key}>{translate(label)}</th>
              ))}
            </tr>
          </thead>
          {groups.map((group, i) => (
            <tbody key={group.label ?? i}>
              {group.label !== null && (
                <tr className="group-row">
                  <th colSpan={SCHEDULE_COLUMNS.length}>
                    {group.label} <span className="muted">· {group.rows.length}</span>
                  </th>
                </tr>
              )}
              {group.rows.map((row) => (
                <tr key={row.key}>
                  {SCHEDULE_COLUMNS.map(([key]) => (
                    <td key={key}>{String(row[key] ?? "")}</td>
                  ))}
                </tr>
              ))}
            </tbody>
          ))}
        </table>
      )}
    </div>
  );
}

/** The export menu's two schedule entries while the tab is shown, with the grouping on screen. */
function useNetworkScheduleExports(rows: readonly NetworkRow[], grouping: ScheduleGrouping, projectName: string, setFailed: (failed: boolean) => void) {
  useEffect(() => {
    const save = async (extension: "csv" | "xlsx") => {
      setFailed(false);
      try {
        const blob = extension === "csv" ? csvBlob(networkScheduleCsv(rows, grouping)) : await networkScheduleXlsx(rows, grouping, projectName);
        await saveFileAs(blob, exportFileName({ kind: "networkSchedule", extension }, projectName), { extensions: [extension] });
      } catch {
        setFailed(true);
      }
    };
    const title = translate("Tutte le interfacce del progetto, raggruppate come a schermo");
    return registerViewExportActions("network-schedule", [
      { key: "csv", label: translate("⬇ Esporta CSV Network Schedule"), title, group: "data", run: () => void save("csv") },
      { key: "xlsx", label: translate("⬇ Esporta Excel Network Schedule"), title, group: "data", run: () => void save("xlsx") },
    ]);
  }, [rows, grouping, projectName, setFailed]);
}

function ProblemsTab() {
  const navigation = useWorkspaceNavigation();
  const data = useNetworkData();
  const [sheet, setSheet] = useState<string | null>(null);
  return (
    <div data-role="problems-tab">
      <ProblemsList
        checks={data.checks}
        limit={300}
        onOpen={(ref) => {
          if (ref.type === "device" && ref.interfaceId !== undefined) setSheet(ref.interfaceId);
          else navigation.goTo(ref.type === "device" ? { screen: "device", id: ref.id } : { screen: ref.type, id: ref.id });
        }}
      />
      {sheet !== null && <InterfaceSheet interfaceId={sheet} onClose={() => setSheet(null)} />}
    </div>
  );
}
