// The page of the field-views benchmark, built and run in Chromium by views.measure.ts: the
// generated large project in the real provider and catalog stores, the commissioning, network and
// field views mounted as the workspace mounts them, and the baselines they are compared with.
// Every step answers the milliseconds from its start until the result was painted.
import { StrictMode, useLayoutEffect } from "react";
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { CommissioningPage } from "../../src/components/Commissioning/CommissioningPage";
import { ConfirmProvider } from "../../src/components/ConfirmProvider";
import { FieldPage } from "../../src/components/Field/FieldPage";
import { stubNavigation, WithNavigation } from "../../src/components/GoTo/navigation.fixture";
import { NetworkPage } from "../../src/components/Network/NetworkPage";
import { HOME_ROUTE, type FieldStack } from "../../src/goTo/fieldRoutes";
import { getEffectiveDeviceTypeCached, liveRackUnits } from "../../src/library/deviceLibrary";
import { splitProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle } from "../../src/model/normalize";
import { storedText } from "../../src/model/records";
import { loadProjectState, type ProjectState } from "../../src/project/state";
import { ProjectProvider, useProject } from "../../src/provider/ProjectProvider";
import type { ProjectValue } from "../../src/provider/projectSession";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { checkCommissioning } from "../../src/utils/commissioning/check";
import { commissioningOverview } from "../../src/utils/commissioning/overview";
import { commissioningDeviceRows } from "../../src/utils/commissioning/progress";
import { checkNetwork } from "../../src/utils/network/check";
import { buildNetworkIndex } from "../../src/utils/network/networkIndex";
import { findingsByInterface, networkRows, rowHaystack } from "../../src/utils/networkSchedule";
import { zoneRows } from "../../src/utils/zones";
import { generateProject } from "../model/generate";
import { painted, timed } from "../../src/testing/benchPaint";

export interface FieldBench {
  size: { devices: number; connections: number; interfaces: number; issues: number };
  /** A fresh provider over the project (its derived data not built yet), showing nothing. */
  prepare(): Promise<void>;
  commissioningFirst(): Promise<number>;
  planFirst(): Promise<number>;
  /** One character typed into the shown view's search. */
  keystroke(text: string): Promise<number>;
  /** The field cable screen of the n-th cable not yet laid, shown (not timed). */
  showCable(n: number): Promise<void>;
  tap(): Promise<number>;
  baselineCommissioningFirst(): Promise<number>;
  baselinePlanFirst(): Promise<number>;
  baselineKeystroke(text: string): Promise<number>;
  baselineTap(n: number): Promise<number>;
}

declare global {
  interface Window {
    __fieldBench?: FieldBench;
  }
}

const SIZE = { devices: 5_000, connections: 20_000 };
const VISIBLE = 200;

function largeProject(): ProjectBundle {
  const bundle = generateProject(SIZE);
  const subnets = Array.from({ length: 8 }, (_, i) => ({
    id: `subnet-${i}`,
    name: `Rete ${i}`,
    cidr: `10.0.${i}.0/24`,
    vlanId: "vlan-1",
    gateway: `10.0.${i}.254`,
    dnsServers: [],
    dhcpStart: "",
    dhcpEnd: "",
    purpose: "",
    notes: "",
  }));
  const networkInterfaces = bundle.networkInterfaces.map((iface, i) => ({ ...iface, name: "LAN", mode: "static", subnetId: `subnet-${i >> 8}`, mac: "", hostname: `host-${i}` }));
  const issues = Array.from({ length: 300 }, (_, i) => ({
    id: `issue-${i + 1}`,
    number: i + 1,
    title: `Problema ${i + 1}`,
    description: "",
    status: i % 3 === 0 ? "resolved" : "open",
    priority: i % 10 === 0 ? "critical" : "normal",
    assignee: "",
    links: [i % 2 === 0 ? { type: "device", id: bundle.devices[i * 7]!.id } : { type: "connection", id: bundle.connections[i * 13]!.id }],
    createdAt: "2025-01-01T00:00:00.000Z",
    createdBy: null,
    updatedAt: "2025-01-01T00:00:00.000Z",
    resolvedAt: null,
    comments: [],
    history: [],
  }));
  return normalizeProjectBundle({ ...bundle, subnets, networkInterfaces, issues }, { liveRackUnits });
}

const bundle = largeProject();
hydrateCatalogStores(splitProjectBundle(bundle).catalogs);

/** The project with lists of its own, so nothing derived from an earlier round is found again. */
const freshBundle = (): ProjectBundle => ({
  ...bundle,
  devices: [...bundle.devices],
  connections: [...bundle.connections],
  networkInterfaces: [...bundle.networkInterfaces],
  issues: [...bundle.issues],
  subnets: [...bundle.subnets],
  switchPorts: [...bundle.switchPorts],
  attachments: [...bundle.attachments],
});
let current = freshBundle();
beginProjectHydration("bench");

const container = document.getElementById("root")!;
const root = createRoot(container);
let round = 0;
let stack: FieldStack = [HOME_ROUTE];

/** Waits until the condition holds, then for the frame that paints it; answers that time. */
const has = (selector: string) => () => container.querySelector(selector) !== null;

function show(view: React.ReactNode, key = round): void {
  root.render(
    <StrictMode>
      <ConfirmProvider>
        <ProjectProvider key={key} initialProject={current}>
          <WithNavigation navigation={{ ...stubNavigation(view === null ? "overview" : "field"), stack }}>{view}</WithNavigation>
        </ProjectProvider>
      </ConfirmProvider>
    </StrictMode>,
  );
}

let searchSelector = "";
let listSelector = "";

function typeInto(selector: string, text: string): void {
  const input = container.querySelector<HTMLInputElement>(selector)!;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  setter.call(input, text);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

/** The plain list the baselines show: the same visible rows as list items. */
function PlainList({ rows }: { rows: readonly { key: string; text: string }[] }) {
  return (
    <ul data-role="plain-list" data-count={rows.length}>
      {rows.slice(0, VISIBLE).map((row) => (
        <li key={row.key}>{row.text}</li>
      ))}
    </ul>
  );
}

let plainRows: { key: string; text: string; haystack: string }[] = [];

function plain(rows: readonly { key: string; text: string }[]): void {
  flushSync(() => root.render(<PlainList rows={rows} />));
}

let tapApi: ProjectValue | null = null;

/** The tap's baseline under the provider: the derived data built again and one plain row. */
function TapBaseline({ id }: { id: string }) {
  const project = useProject();
  useLayoutEffect(() => {
    tapApi = project;
  });
  const overview = commissioningOverview(project);
  checkCommissioning({ ...project, racks: bundle.racks, zoneRows: zoneRows(project.devices, bundle.zones), attachments: project.attachments });
  const cable = project.connections.find((connection) => connection.id === id)!;
  return (
    <ul data-role="plain-list">
      <li data-install={storedText(cable.installStatus)}>{`${storedText(cable.code)} ${overview.cableStates.get(id)?.state ?? ""}`}</li>
    </ul>
  );
}

const freshState = (): ProjectState => loadProjectState(freshBundle(), { liveRackUnits });

const notLaid = bundle.connections.filter((connection) => !connection.segments && (connection.installStatus === "" || connection.installStatus === "da_posare") && !connection.toEndpoints);

const bench: FieldBench = {
  size: { devices: bundle.devices.length, connections: bundle.connections.length, interfaces: bundle.networkInterfaces.length, issues: bundle.issues.length },

  async prepare() {
    round += 1;
    current = freshBundle();
    stack = [HOME_ROUTE];
    show(null);
    await painted(() => true);
  },

  commissioningFirst() {
    searchSelector = '[data-role="commissioning-search"]';
    listSelector = '[data-role="devices-tab"] [data-role="list-count"]';
    return timed(() => show(<CommissioningPage initialTab="devices" />), has('[data-role="devices-table"]'));
  },

  planFirst() {
    searchSelector = '[data-role="plan-search"]';
    listSelector = '[data-role="plan-count"]';
    return timed(() => show(<NetworkPage />), has('[data-role="plan-table"]'));
  },

  keystroke(text) {
    const before = container.querySelector(listSelector)?.textContent ?? "";
    return timed(
      () => typeInto(searchSelector, text),
      () => (container.querySelector(listSelector)?.textContent ?? "") !== before,
    );
  },

  async showCable(n) {
    stack = [HOME_ROUTE, { screen: "connection", id: notLaid[n]!.id }];
    show(<FieldPage />);
    await painted(() => container.querySelector('[data-role="next-stage"]')?.textContent === "Segna posato");
  },

  tap() {
    return timed(
      () => container.querySelector<HTMLButtonElement>('[data-role="next-stage"]')!.click(),
      () => container.querySelector('[data-role="next-stage"]')?.textContent === "Segna terminato",
    );
  },

  baselineCommissioningFirst() {
    const state = freshState();
    listSelector = '[data-role="plain-list"]';
    return timed(() => {
      const overview = commissioningOverview(state);
      checkCommissioning({ ...state, racks: bundle.racks, zoneRows: zoneRows(state.devices, bundle.zones), attachments: state.attachments });
      const rows = commissioningDeviceRows(state.devices, overview, bundle.zones, (device) => storedText(getEffectiveDeviceTypeCached(device).category));
      plainRows = rows.map((row) => ({ key: row.device.id, text: `${row.device.label} ${row.zoneLabel} ${row.state?.state ?? ""}`, haystack: row.haystack }));
      plain(plainRows);
    }, has('[data-role="plain-list"]'));
  },

  baselinePlanFirst() {
    const state = freshState();
    listSelector = '[data-role="plain-list"]';
    return timed(() => {
      const doc = { ...state, vlans: bundle.vlans };
      const index = buildNetworkIndex(doc);
      const checks = checkNetwork(doc, index);
      const rows = networkRows({ devices: state.devices, zones: bundle.zones, index, problems: findingsByInterface(checks) });
      plainRows = rows.map((row) => ({ key: row.key, text: `${row.device} ${row.name} ${row.ipv4}`, haystack: rowHaystack(row) }));
      plain(plainRows);
    }, has('[data-role="plain-list"]'));
  },

  baselineKeystroke(text) {
    const before = container.querySelector(listSelector)?.getAttribute("data-count");
    return timed(
      () => {
        const needle = text.toLowerCase();
        plain(plainRows.filter((row) => row.haystack.includes(needle)));
      },
      () => container.querySelector(listSelector)?.getAttribute("data-count") !== before,
    );
  },

  async baselineTap(n) {
    // The same dispatch through a provider of its own, then the derived data and the plain list.
    round += 1;
    current = freshBundle();
    const id = notLaid[n]!.id;
    root.render(
      <ProjectProvider key={`tap-${round}`} initialProject={current}>
        <TapBaseline id={id} />
      </ProjectProvider>,
    );
    await painted(has('[data-role="plain-list"]'));
    return timed(
      () => tapApi!.setConnectionFields(id, { installStatus: "posato" }),
      () => container.querySelector('[data-role="plain-list"] li')?.getAttribute("data-install") === "posato",
    );
  },
};

window.__fieldBench = bench;
