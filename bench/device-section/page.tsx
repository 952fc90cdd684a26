// The page of the device section benchmark, built and run in Chromium by section.measure.ts: the
// generated large project in the real provider and catalog stores, the section of one device as
// the properties panel mounts it, and the baselines it is compared with. Every step answers the
// milliseconds from its start until the result was painted.
import { useLayoutEffect } from "react";
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { ConfirmProvider } from "../../src/components/ConfirmProvider";
import { DeviceSection } from "../../src/components/DeviceSection/DeviceSection";
import { choicesForPicked, requestOf, withDestination } from "../../src/components/DeviceSection/replacementTexts";
import { stubNavigation, WithNavigation } from "../../src/components/GoTo/navigation.fixture";
import { getDeviceType, liveRackUnits } from "../../src/library/deviceLibrary";
import { splitProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle } from "../../src/model/normalize";
import type { Device } from "../../src/model/records";
import { ProjectProvider, useProject } from "../../src/provider/ProjectProvider";
import type { ProjectValue } from "../../src/provider/projectSession";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { analyzePoe } from "../../src/utils/poe";
import { getRacks } from "../../src/stores/rackStore";
import { planReplacement, type ReplacementRequest, type ReplacementRow } from "../../src/utils/typeReplacement";
import { zoneRows } from "../../src/utils/zones";
import { generateProject } from "../model/generate";
import { painted, timed, typeInto } from "../../src/testing/benchPaint";

export interface SectionBench {
  size: { devices: number; connections: number; usedPorts: number };
  /** A fresh provider over the project (nothing derived yet), showing nothing. */
  prepare(): Promise<void>;
  first(): Promise<number>;
  /** One character appended to the label. */
  keystroke(text: string): Promise<number>;
  /** The replace dialog opened on the switch and the other product picked (not timed). */
  openReplace(): Promise<void>;
  /** The first used port's destination changed until the plan shows it. */
  destination(round: number): Promise<number>;
  baselineFirst(): Promise<number>;
  baselineKeystroke(text: string): Promise<number>;
  baselinePlan(round: number): Promise<number>;
}

declare global {
  interface Window {
    __sectionBench?: SectionBench;
  }
}

const SIZE = { devices: 5_000, connections: 20_000 };
const NEW_TYPE = "switch-48p";

const bundle: ProjectBundle = normalizeProjectBundle(generateProject(SIZE), { liveRackUnits });
hydrateCatalogStores(splitProjectBundle(bundle).catalogs);

// The switch with the most cabled ports: a PoE source whose replacement maps many rows.
const uses = new Map<string, number>();
for (const cable of bundle.connections) for (const id of [cable.fromDeviceId, cable.toDeviceId]) if (id) uses.set(id, (uses.get(id) ?? 0) + 1);
const subject: Device = bundle.devices.filter((device) => device.typeId === "switch-24p").sort((a, b) => (uses.get(b.id) ?? 0) - (uses.get(a.id) ?? 0))[0]!;

const freshBundle = (): ProjectBundle => ({ ...bundle, devices: [...bundle.devices], connections: [...bundle.connections] });
let current = freshBundle();
beginProjectHydration("bench");

const container = document.getElementById("root")!;
const root = createRoot(container);
let round = 0;
let api: ProjectValue | null = null;

const labelShown = () => container.querySelector("[data-label]")?.getAttribute("data-label") ?? "";

function chooseOption(select: HTMLSelectElement, value: string): void {
  const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!;
  setter.call(select, value);
  select.dispatchEvent(new Event("change", { bubbles: true }));
}

/** The device read from the provider, its label on the wrapper: what the keystrokes wait for. */
function Host({ plain }: { plain: boolean }) {
  const project = useProject();
  useLayoutEffect(() => {
    api = project;
  });
  const device = project.devices.find((entry) => entry.id === subject.id)!;
  return <div data-label={device.label}>{plain ? <PlainFields device={device} /> : <DeviceSection device={device} />}</div>;
}

/** The baselines' section: the same members, as plain text. */
function PlainFields({ device }: { device: Device }) {
  const fields = Object.entries(device).filter(([, value]) => typeof value !== "object");
  return (
    <dl data-role="plain-fields">
      {fields.map(([key, value]) => (
        <div key={key}>
          <dt>{key}</dt>
          <dd>{String(value)}</dd>
        </div>
      ))}
    </dl>
  );
}

function show(plain: boolean): void {
  root.render(
    <ConfirmProvider>
      <ProjectProvider key={round} initialProject={current}>
        <WithNavigation navigation={stubNavigation("schematic")}>
          <div style={{ width: 360 }}>
            <Host plain={plain} />
          </div>
        </WithNavigation>
      </ProjectProvider>
    </ConfirmProvider>,
  );
}

const planState = () => ({
  devices: current.devices,
  connections: current.connections,
  networkInterfaces: current.networkInterfaces ?? [],
  switchPorts: current.switchPorts ?? [],
  detachedCables: [],
  rackAccessories: current.rackAccessories ?? [],
});

/** The destination of round `step` for the first row: one of the new product's ports, never the current one. */
function destinationOf(current: string, step: number): string {
  const ports = (getDeviceType(NEW_TYPE).ports ?? []).map((port) => port.id).filter((id) => id !== current);
  return ports[step % ports.length]!;
}

function PlainRows({ rows }: { rows: readonly ReplacementRow[] }) {
  return (
    <ul data-role="plain-rows">
      {rows.map((row) => (
        <li key={row.oldPortId}>
          {row.oldLabel} → {row.target ?? "—"} {row.uses.cable}
        </li>
      ))}
    </ul>
  );
}

const bench: SectionBench = {
  size: { devices: bundle.devices.length, connections: bundle.connections.length, usedPorts: 0 },

  async prepare() {
    round += 1;
    current = freshBundle();
    root.render(null);
    await painted(() => true);
  },

  first() {
    return timed(
      () => show(false),
      () => container.querySelector('[data-role="device-poe"]') !== null,
    );
  },

  keystroke(text) {
    const input = container.querySelector<HTMLInputElement>('[data-role="device-label"]')!;
    const next = input.value + text;
    return timed(
      () => typeInto(input, next),
      () => labelShown() === next && input.value === next,
    );
  },

  async openReplace() {
    container.querySelector<HTMLButtonElement>('[data-role="device-replace"]')!.click();
    await painted(() => container.querySelector('[data-role="replace-search"]') !== null);
    typeInto(container.querySelector<HTMLInputElement>('[data-role="replace-search"]')!, "48 porte");
    await painted(() => container.querySelector(`[data-type="${NEW_TYPE}"]`) !== null);
    container.querySelector<HTMLButtonElement>(`[data-type="${NEW_TYPE}"]`)!.click();
    await painted(() => container.querySelector('[data-role="replace-row"] select') !== null);
    bench.size.usedPorts = container.querySelectorAll('[data-role="replace-row"]').length;
    // The user reaches the first row's choice before picking: its options are built then.
    container.querySelector<HTMLSelectElement>('[data-role="replace-row"] select')!.focus();
    await painted(() => container.querySelector<HTMLSelectElement>('[data-role="replace-row"] select')!.options.length > 1);
  },

  destination(step) {
    const row = container.querySelector<HTMLElement>('[data-role="replace-row"]')!;
    const select = row.querySelector("select")!;
    const target = destinationOf(select.value, step);
    return timed(
      () => chooseOption(select, target),
      () => row.getAttribute("data-target") === target,
    );
  },

  baselineFirst() {
    return timed(
      () => {
        analyzePoe({ devices: current.devices, connections: current.connections });
        zoneRows(current.devices, current.zones ?? []);
        show(true);
      },
      () => container.querySelector('[data-role="plain-fields"]') !== null,
    );
  },

  baselineKeystroke(text) {
    const next = labelShown() + text;
    return timed(
      () => api!.renameDevice(subject.id, next),
      () => labelShown() === next,
    );
  },

  baselinePlan(step) {
    // The request the dialog sends after the same change: the product picked as the dialog picks
    // it (same-id rows pre-mapped), the first row moved to the destination `destination` chooses.
    const plan = (request: ReplacementRequest) => planReplacement(planState(), request, { racks: getRacks() });
    const picked = choicesForPicked(NEW_TYPE, plan, subject.id, subject.typeId);
    const first = plan(requestOf(subject.id, subject.typeId, picked)!).rows[0];
    const choices = first ? withDestination(picked, first.oldPortId, destinationOf(picked.portMap[first.oldPortId] ?? "", step)) : picked;
    const request = requestOf(subject.id, subject.typeId, choices)!;
    return timed(
      () => {
        const shown = plan(request);
        flushSync(() => root.render(<PlainRows rows={shown.rows} />));
      },
      () => container.querySelector('[data-role="plain-rows"]') !== null,
    );
  },
};

window.__sectionBench = bench;
