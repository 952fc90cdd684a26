// The commissioning view: progress of devices, cables and issues in a scope (the project or one
// zone), the project-wide checks, and the to-do, devices, cables and issues tabs. Objects open on
// their field screen.
import { memo, useCallback, useMemo, useState, type ReactNode } from "react";
import { translate, translatePlural } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { storedText } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { usePhysicalCableTypes, useRacks, useZones } from "../../stores/hooks";
import { installStatusCounts } from "../../utils/cableSegments";
import { checkCommissioning, type CommissioningFinding } from "../../utils/commissioning/check";
import { nextWork } from "../../utils/commissioning/overview";
import {
  cableMatchesFilter,
  cableRouteText,
  cableStageDots,
  commissioningCableRows,
  commissioningDeviceRows,
  commissioningScope,
  deviceMatchesFilter,
  deviceStageDots,
  matchingRows,
  percentDone,
  scopeProgress,
  stageValueCounts,
  workCount,
  type CableFilter,
  type CommissioningDeviceRow,
  type DeviceFilter,
} from "../../utils/commissioning/progress";
import { vocabularyEntry } from "../../utils/commissioning/texts";
import { CABLE_STAGES, COMMISSIONING_STATES, DEVICE_STAGES, DEVICE_STATUSES, TEST_RESULTS } from "../../utils/commissioning/vocabulary";
import type { Tone } from "../../utils/vocabulary";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { PHONE_QUERY, useMediaQuery } from "../useMediaQuery";
import { WindowedRows } from "../WindowedRows";
import { StageDots, StatusDot } from "./Chip";
import { IssueList } from "./Issues/IssueList";
import { LazySelect } from "../LazySelect";
import { usePrintCommissioning } from "./PrintCommissioning";
import { devicesById, useCommissioningOverview, useLinkTargets, useZoneRows } from "./useCommissioningData";
import "./commissioning.css";

export type Tab = "todo" | "devices" | "cables" | "issues";

const PAGE = 200;
const TODO_LIMIT = 500;

const stateOf = (value: string) => vocabularyEntry(COMMISSIONING_STATES, value);

function stageLabels(type: "device" | "connection", keys: readonly string[]): string {
  const stages: readonly { key: string; label: string }[] = type === "device" ? DEVICE_STAGES : CABLE_STAGES;
  // i18n-marked: the labels of DEVICE_STAGES and CABLE_STAGES
  return keys.map((key) => translate(stages.find((stage) => stage.key === key)?.label ?? key)).join(", ");
}

interface CountChipProps {
  label: string;
  count: number;
  alarm?: boolean;
  onClick(): void;
}

function CountChip({ label, count, alarm = false, onClick }: CountChipProps) {
  return (
    <button type="button" className={alarm && count > 0 ? "count-chip tone-bad" : "count-chip"} onClick={onClick}>
      {label} <strong>{count}</strong>
    </button>
  );
}

function ProgressCard({ title, done, total, doneLabel, children }: { title: string; done: number; total: number; doneLabel: string; children: ReactNode }) {
  const percent = percentDone(done, total);
  return (
    <section className="progress-card" data-role="progress-card" data-card={title}>
      <h3>{title}</h3>
      <p className="progress-figure">
        <strong data-role="progress-done">
          {done}/{total}
        </strong>{" "}
        {doneLabel} · {percent}%
      </p>
      <div className="progress-bar" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <span style={{ width: `${percent}%` }} />
      </div>
      <div className="chips">{children}</div>
    </section>
  );
}

export function CommissioningPage({ initialTab = "todo" }: { initialTab?: Tab } = {}) {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const phone = useMediaQuery(PHONE_QUERY);
  usePrintCommissioning();
  const zones = useZones();
  const racks = useRacks();
  const physicalCableTypes = usePhysicalCableTypes();
  const rows = useZoneRows();
  const overview = useCommissioningOverview();
  const targets = useLinkTargets();
  const [tab, setTab] = useState<Tab>(initialTab);
  const [search, setSearch] = useState("");
  const [zoneKey, setZoneKey] = useState<string | null>(null);
  const [deviceFilter, setDeviceFilter] = useState<DeviceFilter>("all");
  const [cableFilter, setCableFilter] = useState<CableFilter>("all");
  const [shown, setShown] = useState(PAGE);
  const [checksOpen, setChecksOpen] = useState(false);

  const zoneRow = zoneKey === null ? undefined : rows.find((row) => row.key === zoneKey);
  const scope = useMemo(
    () => commissioningScope(zoneRow ? zoneRow.key : null, { devices: project.devices, connections: project.connections, racks, zones }),
    [zoneRow, project.devices, project.connections, racks, zones],
  );
  const progress = useMemo(() => scopeProgress(overview, scope, project.issues), [overview, scope, project.issues]);
  const checks = useMemo(() => checkCommissioning({ ...targets, attachments: project.attachments }, overview.cableStates), [targets, project.attachments, overview]);
  // Each tab's list is built when that tab is shown, once per change of what it reads.
  const deviceRows = useMemo(
    () => (tab === "devices" ? commissioningDeviceRows(scope.devices, overview, zones, (device) => storedText(getEffectiveDeviceTypeCached(device).category)) : []),
    [tab, scope.devices, overview, zones],
  );
  const cableRows = useMemo(
    () => (tab === "cables" ? commissioningCableRows(scope.connections, overview, devicesById(project.devices)) : []),
    [tab, scope.connections, overview, project.devices],
  );
  const todo = useMemo(
    () => (tab === "todo" ? nextWork(overview, { devices: scope.devices, connections: scope.connections }, TODO_LIMIT) : { items: [], total: workCount(overview, scope) }),
    [tab, overview, scope],
  );

  const needle = search.trim().toLowerCase();
  const { goTo } = navigation;
  const openDevice = useCallback((id: string) => goTo({ screen: "device", id }), [goTo]);
  const { setDeviceStyle } = project;
  const setStatus = useCallback((id: string, status: string) => setDeviceStyle(id, { commissioningStatus: status }), [setDeviceStyle]);
  const open = (type: string, id: string) => {
    if (type === "revision" || type === "lifecycle") navigation.goTo({ screen: "history" });
    else navigation.goTo({ screen: type as "device", id });
  };
  const openTab = useCallback((next: Tab, filter?: { device?: DeviceFilter; cable?: CableFilter }) => {
    setTab(next);
    setShown(PAGE);
    if (filter?.device) setDeviceFilter(filter.device);
    if (filter?.cable) setCableFilter(filter.cable);
  }, []);
  const more = (total: number) =>
    total > shown ? (
      <button type="button" className="touch more" onClick={() => setShown((was) => was + PAGE)}>
        {translate("Mostra altri ({0})", [String(total - shown)])}
      </button>
    ) : null;

  // What a keystroke in the search does not change is not built again.
  const progressCards = useMemo(
    () => (
      <div className="progress-cards">
        <ProgressCard title={translate("Dispositivi")} done={progress.devices.done} total={progress.devices.total} doneLabel={translatePlural(progress.devices.done, "commissionato", "commissionati")}>
          <CountChip label={translate("Non installati")} count={progress.devices.notInstalled} onClick={() => openTab("devices", { device: "not_installed" })} />
          <CountChip label={translate("Da commissionare")} count={progress.devices.open} onClick={() => openTab("devices", { device: "open" })} />
          <CountChip label={translate("Falliti")} count={progress.devices.failed} alarm onClick={() => openTab("devices", { device: "failed" })} />
          <CountChip label={translate("Bloccati")} count={progress.devices.blocked} alarm onClick={() => openTab("devices", { device: "blocked" })} />
        </ProgressCard>
        <ProgressCard title={translate("Cavi")} done={progress.cables.done} total={progress.cables.total} doneLabel={translatePlural(progress.cables.done, "completo (5 fasi)", "completi (5 fasi)")}>
          <CountChip label={translate("Non posati")} count={progress.cables.notInstalled} onClick={() => openTab("cables", { cable: "not_installed" })} />
          <CountChip label={translate("Senza test PASS")} count={progress.cables.untested} onClick={() => openTab("cables", { cable: "untested" })} />
          <CountChip label={translate("Test FAIL")} count={progress.cables.failed} alarm onClick={() => openTab("cables", { cable: "failed" })} />
        </ProgressCard>
        <ProgressCard title={translate("Issue")} done={progress.issues.done} total={progress.issues.total} doneLabel={translatePlural(progress.issues.done, "risolta/chiusa", "risolte/chiuse")}>
          <CountChip label={translate("Da risolvere")} count={progress.issues.unresolved} onClick={() => openTab("issues")} />
          <CountChip label={translate("Bloccanti")} count={progress.issues.blocking} alarm onClick={() => openTab("issues")} />
        </ProgressCard>
      </div>
    ),
    [progress, openTab],
  );
  const zoneOptions = useMemo(
    () =>
      rows.map((row) => (
        <option key={row.key} value={row.key}>
          {row.label}
        </option>
      )),
    [rows],
  );

  const findings = checks.errors.length + checks.warnings.length + checks.info.length;

  let body: ReactNode;
  if (tab === "todo") {
    const items = needle === "" ? todo.items : todo.items.filter((item) => item.title.toLowerCase().includes(needle));
    body = (
      <div data-role="todo">
        <p className="muted">{translate("Prima i test falliti, poi gli oggetti con issue bloccante, poi quelli in corso e da iniziare. Gli oggetti completi non compaiono.")}</p>
        {items.length === 0 ? (
          <p className="muted empty" data-role="todo-empty">
            {scope.devices.length + scope.connections.length > 0 ? translate("Tutto completo.") : translate("Niente da commissionare in questo ambito.")}
          </p>
        ) : (
          <ul className="rows">
            {items.slice(0, shown).map((item) => {
              const state = stateOf(item.state);
              return (
                <li key={`${item.type}:${item.id}`}>
                  <button type="button" className="list-row touch" data-role="todo-row" onClick={() => open(item.type, item.id)}>
                    <span className="list-row-main">
                      <span>
                        <span className="muted">{item.type === "device" ? translate("Disp.") : translate("Cavo")}</span>{" "}
                        <strong className={item.type === "connection" ? "mono" : undefined}>{item.title}</strong>
                      </span>
                      <span className="muted">{item.blocking ? translate("Issue bloccante aperta") : translate("Manca: {0}", [stageLabels(item.type, item.missing)])}</span>
                    </span>
                    <span className="list-row-side">{item.blocking ? <StatusDot tone="warn" label={translate("Bloccato")} /> : <StatusDot tone={state.tone} label={state.label} />}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        )}
        {more(items.length)}
      </div>
    );
  } else if (tab === "devices") {
    const filtered = matchingRows(deviceRows, needle).filter((row) => deviceMatchesFilter(row.state, deviceFilter));
    const filters: [DeviceFilter, string][] = [
      ["all", translate("Tutti")],
      ["not_installed", translate("Non installati")],
      ["open", translate("Installati, non commissionati")],
      ["failed", translate("Falliti")],
      ["blocked", translate("Con issue bloccante")],
      ["complete", translate("Commissionati")],
    ];
    body = (
      <div data-role="devices-tab">
        <div className="chips" role="group" aria-label={translate("Filtro dispositivi")}>
          {filters.map(([value, label]) => (
            <button key={value} type="button" className="filter-chip" aria-pressed={deviceFilter === value} data-filter={value} onClick={() => openTab("devices", { device: value })}>
              {label}
            </button>
          ))}
        </div>
        <p className="muted" data-role="list-count">
          {translatePlural(deviceRows.length, "{0} di {n} dispositivo", "{0} di {n} dispositivi", [String(filtered.length)])}
        </p>
        {filtered.length === 0 ? (
          <p className="muted empty">{translate("Nessun dispositivo corrisponde ai filtri correnti.")}</p>
        ) : phone ? (
          <ul className="rows">
            {filtered.slice(0, shown).map((row) => {
              const state = stateOf(row.state?.state ?? "not_started");
              return (
                <li key={row.device.id}>
                  <button type="button" className="list-row touch" data-role="device-row" onClick={() => open("device", row.device.id)}>
                    <span className="list-row-main">
                      <strong>{row.device.label}</strong>
                      <span className="muted">{[storedText(row.device.uniqueCode), row.zoneLabel].filter((part) => part !== "").join(" · ")}</span>
                    </span>
                    <span className="list-row-side">
                      {row.state && <StageDots dots={deviceStageDots(row.state)} />}
                      <StatusDot tone={state.tone} label={state.label} />
                    </span>
                  </button>
                </li>
              );
            })}
          </ul>
        ) : (
          <table className="table" data-role="devices-table">
            <colgroup>
              <col style={{ width: "22%" }} />
              <col style={{ width: "13%" }} />
              <col style={{ width: "15%" }} />
              <col style={{ width: "9%" }} />
              <col style={{ width: "14%" }} />
              <col style={{ width: "19%" }} />
              <col style={{ width: "8%" }} />
            </colgroup>
            <thead>
              <tr>
                <th>{translate("Dispositivo")}</th>
                <th>{translate("Categoria")}</th>
                <th>{translate("Zona")}</th>
                <th>{translate("Fasi")}</th>
                <th>{translate("Stato")}</th>
                <th>{translate("Stato commissioning")}</th>
                <th>{translate("Issue")}</th>
              </tr>
            </thead>
            <WindowedRows
              rows={filtered.slice(0, shown)}
              columns={7}
              render={(row) => <DeviceTableRow key={row.device.id} row={row} canEdit={project.canEdit} onOpen={openDevice} onStatus={setStatus} />}
            />
          </table>
        )}
        {more(filtered.length)}
      </div>
    );
  } else if (tab === "cables") {
    const filtered = matchingRows(cableRows, needle).filter((row) => cableMatchesFilter(row.state, cableFilter));
    const install = installStatusCounts(scope.connections, physicalCableTypes);
    const filters: [CableFilter, string][] = [
      ["all", translate("Tutti")],
      ["not_installed", translate("Non posati")],
      ["untested", translate("Senza test PASS")],
      ["failed", translate("Test FAIL")],
      ["blocked", translate("Con issue bloccante")],
      ["complete", translate("Completi")],
    ];
    const chipRow = (label: string, counts: readonly { value: string; label: string; count: number; title?: string }[], extra: ReactNode) => (
      <div className="chip-row">
        <span className="chip-row-label">{label}</span>
        {counts.map((count) =>
          count.value === "mixed" ? (
            <button key={count.value} type="button" className="count-chip tone-warn" title={count.title} onClick={() => navigation.openView("cableList")}>
              {count.label} <strong>{count.count}</strong>
            </button>
          ) : (
            <span key={count.value} className="count-chip" title={count.title}>
              {count.label} <strong>{count.count}</strong>
            </span>
          ),
        )}
        {extra}
      </div>
    );
    const total = <span className="count-chip">{translate("Totale {0}", [String(scope.connections.length)])}</span>;
    body = (
      <div data-role="cables-tab">
        <section className="box" data-role="cable-schedule-states">
          <h3>
            {translate("Stati Cable Schedule")}{" "}
            <button type="button" className="link" onClick={() => navigation.openView("cableList")}>
              {translate("→ Apri in Cable Schedule")}
            </button>
          </h3>
          {chipRow(
            translate("Stato posa"),
            install.counts,
            <>
              {total}
              <span className="count-chip" title={translate("Cavi il cui percorso effettivo è interamente Posato (un cavo Misto non viene conteggiato come installato)")}>
                {translate("Installati {0}/{1}", [String(install.installedCount), String(install.total)])}
              </span>
            </>,
          )}
          {chipRow(translate("Terminazione"), stageValueCounts(scope.connections, "terminationStatus"), total)}
          {chipRow(translate("Test"), stageValueCounts(scope.connections, "testStatus"), total)}
        </section>
        <div className="chips" role="group" aria-label={translate("Filtro cavi")}>
          {filters.map(([value, label]) => (
            <button key={value} type="button" className="filter-chip" aria-pressed={cableFilter === value} data-filter={value} onClick={() => openTab("cables", { cable: value })}>
              {label}
            </button>
          ))}
        </div>
        <p className="muted" data-role="list-count">
          {translatePlural(
            cableRows.length,
            "{0} di {n} cavo · un cavo con diramazioni conta una volta",
            "{0} di {n} cavi · un cavo con diramazioni conta una volta",
            [String(filtered.length)],
          )}
        </p>
        {filtered.length === 0 ? (
          <p className="muted empty">{translate("Nessun cavo corrisponde ai filtri correnti.")}</p>
        ) : (
          <ul className="rows">
            {filtered.slice(0, shown).map((row) => {
              const state = stateOf(row.state?.state ?? "not_started");
              const latest = row.latestResult === null ? null : row.latestResult === "pass" || row.latestResult === "fail" ? vocabularyEntry(TEST_RESULTS, row.latestResult).label : translate("non testato");
              return (
                <li key={row.connection.id}>
                  <button type="button" className="list-row touch" data-role="cable-row" onClick={() => open("connection", row.connection.id)}>
                    <span className="list-row-main">
                      <strong className="mono">{storedText(row.connection.code).trim() || translate("(senza codice)")}</strong>
                      <span className="muted">
                        {cableRouteText(row.ends)}
                        {latest !== null && ` · ${translate("ultimo test {0}", [latest])}`}
                      </span>
                    </span>
                    <span className="list-row-side">
                      {row.state && <StageDots dots={cableStageDots(row.state)} />}
                      <StatusDot tone={state.tone} label={state.label} />
                    </span>
                  </button>
                </li>
              );
            })}
          </ul>
        )}
        {more(filtered.length)}
      </div>
    );
  } else {
    body = (
      <IssueList
        key={zoneRow?.key ?? ""}
        zone={zoneRow && scope.objectKeys ? { key: zoneRow.key, label: zoneRow.label, objectKeys: scope.objectKeys } : null}
        onOpen={(id) => open("issue", id)}
      />
    );
  }

  return (
    <div className="commissioning-page" data-role="commissioning-page">
      <header className="page-header">
        <h2>{translate("Commissioning")}</h2>
        <label className="inline-field">
          <span>{translate("Filtra per zona")}</span>
          <select
            value={zoneRow?.key ?? ""}
            data-role="zone-scope"
            onChange={(event) => {
              setZoneKey(event.target.value === "" ? null : event.target.value);
              setShown(PAGE);
            }}
          >
            <option value="">{translate("Tutte le zone")}</option>
            {zoneOptions}
          </select>
        </label>
        <input type="search" value={search} placeholder={translate("Cerca dispositivo, codice, cavo…")} aria-label={translate("Cerca")} data-role="commissioning-search" onChange={(event) => setSearch(event.target.value)} />
      </header>

      {progressCards}

      {findings > 0 && (
        <section className="checks" data-role="commissioning-checks">
          <button type="button" className="checks-toggle" aria-expanded={checksOpen} onClick={() => setChecksOpen((was) => !was)}>
            {translate("{0} Controlli commissioning (intero progetto): {1}", [
              checksOpen ? "▾" : "▸",
              [
                translatePlural(checks.errors.length, "{n} errore", "{n} errori"),
                translatePlural(checks.warnings.length, "{n} avviso", "{n} avvisi"),
                translatePlural(checks.info.length, "{n} info", "{n} info"),
              ].join(" · "),
            ])}
          </button>
          {checksOpen && (
            <div className="check-boxes">
              <FindingBox title={translate("Errori")} tone="bad" findings={checks.errors} onOpen={open} />
              <FindingBox title={translate("Avvisi")} tone="warn" findings={checks.warnings} onOpen={open} />
              <FindingBox title={translate("Informazioni")} tone="neutral" findings={checks.info} onOpen={open} />
            </div>
          )}
        </section>
      )}

      <div className="tabs" role="tablist" aria-label={translate("Sezioni commissioning")}>
        {(
          [
            ["todo", `${translate("Da fare")} (${todo.total})`],
            ["devices", translate("Dispositivi")],
            ["cables", translate("Cavi")],
            ["issues", `${translate("Issue")} (${progress.issues.unresolved})`],
          ] as [Tab, string][]
        ).map(([value, label]) => (
          <button key={value} type="button" role="tab" className="tab" aria-selected={tab === value} data-tab={value} onClick={() => openTab(value)}>
            {label}
          </button>
        ))}
      </div>
      <div className="tab-body">{body}</div>
    </div>
  );
}

let translatedStatuses: { value: string; label: string }[] | null = null;
// Translated at the first render (never while the module loads); the language does not change in place.
const statusOptions = () =>
  // i18n-marked: the labels of DEVICE_STATUSES
  (translatedStatuses ??= DEVICE_STATUSES.map((entry) => ({ value: entry.value, label: translate(entry.label) })));

interface DeviceTableRowProps {
  row: CommissioningDeviceRow;
  canEdit: boolean;
  onOpen(id: string): void;
  onStatus(id: string, status: string): void;
}

/** One device of the table; a row whose device and state did not change is not drawn again. */
const DeviceTableRow = memo(function DeviceTableRow({ row, canEdit, onOpen, onStatus }: DeviceTableRowProps) {
  const state = stateOf(row.state?.state ?? "not_started");
  const code = storedText(row.device.uniqueCode);
  return (
    <tr data-role="device-row" data-device-id={row.device.id}>
      <td>
        <button type="button" className="link" onClick={() => onOpen(row.device.id)}>
          {row.device.label}
        </button>
        {code !== "" && <div className="muted">{code}</div>}
      </td>
      <td>{row.category}</td>
      <td>{row.zoneLabel}</td>
      <td>{row.state && <StageDots dots={deviceStageDots(row.state)} />}</td>
      <td>
        <StatusDot tone={state.tone} label={state.label} />
      </td>
      <td>
        <LazySelect
          value={storedText(row.device.commissioningStatus)}
          options={statusOptions()}
          disabled={!canEdit}
          aria-label={translate("Stato commissioning")}
          data-role="device-status"
          onChange={(event) => onStatus(row.device.id, event.target.value)}
        />
      </td>
      <td>{row.state?.openIssues.length ?? 0}</td>
    </tr>
  );
});

function FindingBox({ title, tone, findings, onOpen }: { title: string; tone: Tone; findings: readonly CommissioningFinding[]; onOpen(type: string, id: string): void }) {
  return (
    <section className={`finding-box tone-border-${tone}`}>
      <h4>
        {title} ({findings.length})
      </h4>
      <ul>
        {findings.map((finding, index) => (
          <li key={index}>
            {finding.ref ? (
              <button type="button" className="link" onClick={() => onOpen(finding.ref!.type, finding.ref!.id)}>
                {finding.message}
              </button>
            ) : (
              finding.message
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
