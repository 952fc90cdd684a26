// The page of the project overview benchmark, built and run in Chromium by overview.measure.ts: the
// generated large project with findings of every kind added, in the real provider and catalog
// stores, the overview mounted as the workspace mounts it, and the baselines it is compared with.
// Every step answers the milliseconds from its start until the result was painted.
import { StrictMode, useLayoutEffect } from "react";
import { createRoot } from "react-dom/client";
import { ConfirmProvider } from "../../src/components/ConfirmProvider";
import { stubNavigation, WithNavigation } from "../../src/components/GoTo/navigation.fixture";
import { ProjectOverviewPage } from "../../src/components/ProjectOverview/ProjectOverviewPage";
import { divergedLine, missingPortLine, missingTypeLine, orphanStatusLine } from "../../src/components/ProjectOverview/overviewTexts";
import { BUILTIN_DEVICE_TYPES } from "../../src/library/builtinDeviceTypes";
import { liveRackUnits } from "../../src/library/deviceLibrary";
import { libraryStore } from "../../src/library/libraryStore";
import { splitProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle } from "../../src/model/normalize";
import type { Connection, Device, TypeSnapshot } from "../../src/model/records";
import { ProjectProvider, useProject } from "../../src/provider/ProjectProvider";
import type { ProjectValue } from "../../src/provider/projectSession";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { createOverviewFigures, NETWORK_INFO_LIMIT, networkRows } from "../../src/utils/projectOverview";
import { painted, timed, typeInto } from "../../src/testing/benchPaint";
import { generateProject } from "../model/generate";

export interface OverviewBench {
  size: { devices: number; connections: number; rows: number };
  /** A fresh provider over the project, showing nothing. */
  prepare(): Promise<void>;
  first(): Promise<number>;
  /** One character typed into "Progetto". */
  keystroke(text: string): Promise<number>;
  baselineFirst(): Promise<number>;
  /** The provider with a bare input and heading (not timed). */
  prepareBaselineKeystroke(): Promise<void>;
  baselineKeystroke(text: string): Promise<number>;
}

declare global {
  interface Window {
    __overviewBench?: OverviewBench;
  }
}

const SIZE = { devices: 5_000, connections: 20_000 };

/** The generated project with a fixed set of findings of each kind. */
function withFindings(base: ProjectBundle): ProjectBundle {
  const devices: Device[] = base.devices.map((device, i) =>
    i < 100 ? { ...device, commissioningStatus: "passed", commissioning: { verify: "fail" } } : i >= 200 && i < 210 ? { ...device, typeId: `custom-bench-${i - 200}` } : device,
  );
  const connections: Connection[] = base.connections.map((connection, i) => {
    if (i < 100) return { ...connection, toPortId: `gone-${i}` };
    if (i < 150) return { ...connection, toDeviceId: `missing-${i}` };
    return connection;
  });
  // Ten custom types only the project knows, and a renamed port on every used built-in type.
  const snapshots: TypeSnapshot[] = [
    ...Array.from({ length: 10 }, (_, i) => ({ id: `custom-bench-${i}`, name: `Bench ${i}`, category: "custom", width: 120, height: 60, ports: BUILTIN_DEVICE_TYPES[0]!.ports })),
    ...BUILTIN_DEVICE_TYPES.map((type) => ({ ...type, ports: type.ports.map((port, p) => (p === 0 ? { ...port, label: `${port.label} (old)` } : port)) })),
  ];
  const kitInstances = Array.from({ length: 50 }, (_, i) => ({
    id: `kit-${i}`,
    productTypeId: "ptz-camera",
    code: `KIT-${i}`,
    components: [
      { role: "camera", deviceId: null },
      { role: "staffa", deviceId: null },
    ],
  }));
  const issues = Array.from({ length: 200 }, (_, i) => ({ id: `issue-${i}`, number: i + 1, title: `Issue ${i}`, status: i % 4 === 0 ? "open" : "closed", priority: "normal", links: [] }));
  const vlans = [...base.vlans, ...Array.from({ length: 30 }, (_, i) => ({ id: `vlan-bad-${i}`, number: 5000 + i, name: `Bad ${i}`, color: "#64748b" }))];
  return { ...base, devices, connections, deviceTypeFallbacks: snapshots, kitInstances, issues, vlans, lifecycle: { ...base.lifecycle, state: "commissioning" } };
}

const bundle: ProjectBundle = normalizeProjectBundle(withFindings(generateProject(SIZE)), { liveRackUnits });
const catalogs = splitProjectBundle(bundle).catalogs;
hydrateCatalogStores(catalogs);

const freshBundle = (): ProjectBundle => ({ ...bundle, devices: [...bundle.devices], connections: [...bundle.connections] });
let current = freshBundle();
beginProjectHydration("bench");

const container = document.getElementById("root")!;
const root = createRoot(container);
// The first render's baseline paints into a host of its own, outside React's.
const plainHost = document.createElement("div");
document.body.append(plainHost);
let round = 0;

const text = (selector: string) => container.querySelector(selector)?.textContent ?? "";

function show(): void {
  root.render(
    <StrictMode>
      <ConfirmProvider>
        <ProjectProvider key={round} initialProject={current}>
          <WithNavigation navigation={stubNavigation("overview")}>
            <ProjectOverviewPage onChangeView={() => undefined} activeProjectId="bench" />
          </WithNavigation>
        </ProjectProvider>
      </ConfirmProvider>
    </StrictMode>,
  );
}

const escape = (value: string) => value.replace(/&/g, "&amp;").replace(/</g, "&lt;");

let keyApi: ProjectValue | null = null;

/** The keystroke's baseline under the provider: a bare input and the heading it feeds. */
function KeystrokeBaseline() {
  const project = useProject();
  useLayoutEffect(() => {
    keyApi = project;
  });
  const name = typeof project.titleBlock.projectName === "string" ? project.titleBlock.projectName : "";
  return (
    <>
      <h2 data-role="plain-name">{name}</h2>
      <input data-role="plain-input" value={name} onChange={(event) => project.setTitleBlock({ projectName: event.target.value })} />
    </>
  );
}

const bench: OverviewBench = {
  size: { devices: bundle.devices.length, connections: bundle.connections.length, rows: 0 },

  async prepare() {
    round += 1;
    current = freshBundle();
    root.render(null);
    plainHost.innerHTML = "";
    await painted(() => container.childElementCount === 0);
  },

  async first() {
    const took = await timed(show, () => container.querySelector('[data-role="overview-findings"] [data-role="network-findings"]') !== null);
    bench.size.rows = container.querySelectorAll(".overview-rows > li").length;
    return took;
  },

  keystroke(value) {
    const input = container.querySelector<HTMLInputElement>('input[data-field="projectName"]')!;
    const next = input.value + value;
    return timed(
      () => typeInto(input, next),
      () => text('[data-role="overview-project-name"]') === next,
    );
  },

  baselineFirst() {
    const state = freshBundle();
    return timed(
      () => {
        // Each owner's check once, over a figures instance of its own (nothing remembered).
        const figures = createOverviewFigures()({
          devices: state.devices,
          connections: state.connections,
          kitInstances: state.kitInstances,
          issues: state.issues,
          attachments: state.attachments,
          networkInterfaces: state.networkInterfaces,
          subnets: state.subnets,
          switchPorts: state.switchPorts,
          deviceTypeFallbacks: state.deviceTypeFallbacks,
          racks: catalogs.racks,
          zones: catalogs.zones,
          vlans: catalogs.vlans,
          dinPanelCount: catalogs.dinPanels.length,
          drawingCount: catalogs.drawings.length,
          libraryVersion: libraryStore.getVersion(),
        });
        const lines = [
          ...figures.orphans.map((finding) => `${finding.code} ${finding.deviceName} (${finding.field}) ${orphanStatusLine(finding)}`),
          ...figures.restorePlan.missingTypes.map(missingTypeLine),
          ...figures.restorePlan.missingPorts.map(missingPortLine),
          ...figures.restorePlan.diverged.map(divergedLine),
          ...figures.missingDevices.map((finding) => `${finding.code} (${finding.field})`),
          ...figures.portConflicts.map((conflict) => `${conflict.deviceId} · ${conflict.portId} · ${conflict.uses.map((use) => use.code).join(", ")}`),
          ...figures.incompleteKits.map(({ kit, missing }) => `${kit.code} · ${missing.join(", ")}`),
          ...figures.kitFindings.map((finding) => finding.type),
          ...figures.poeWarnings.map((warning) => warning.type),
          ...figures.commissioning.errors.map((finding) => finding.message),
          ...figures.commissioning.warnings.map((finding) => finding.message),
          ...networkRows(figures.network).map((row) => row.finding.message),
          ...figures.network.info.slice(0, NETWORK_INFO_LIMIT).map((finding) => finding.message),
        ];
        plainHost.innerHTML = `<ul data-role="plain-rows">${lines.map((line) => `<li>${escape(line)}</li>`).join("")}</ul>`;
      },
      () => plainHost.querySelector('[data-role="plain-rows"]') !== null,
    );
  },

  async prepareBaselineKeystroke() {
    round += 1;
    current = freshBundle();
    plainHost.innerHTML = "";
    root.render(
      <ProjectProvider key={`key-${round}`} initialProject={current}>
        <KeystrokeBaseline />
      </ProjectProvider>,
    );
    await painted(() => container.querySelector('[data-role="plain-input"]') !== null);
  },

  baselineKeystroke(value) {
    const input = container.querySelector<HTMLInputElement>('[data-role="plain-input"]')!;
    const next = input.value + value;
    return timed(
      () => keyApi!.setTitleBlock({ projectName: next }),
      () => text('[data-role="plain-name"]') === next && input.value === next,
    );
  },
};

window.__overviewBench = bench;
