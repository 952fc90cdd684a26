// The page of the I/O mapping benchmark, built and run in Chromium by io.measure.ts: the generated
// large project in the real provider and catalog stores, the I/O mapping view mounted as the
// workspace mounts it, and the baselines: the same texts as plain `div` rows inserted as one HTML
// string. Every step answers the milliseconds until painted.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { ConfirmProvider } from "../../src/components/ConfirmProvider";
import { FrontPanelPage } from "../../src/components/FrontPanel/FrontPanelPage";
import { splitProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import { ProjectProvider } from "../../src/provider/ProjectProvider";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { buildPortModel } from "../../src/components/FrontPanel/portModel";
import { freeLanPorts } from "../../src/components/FrontPanel/SwitchList";
import { translatePlural } from "../../src/i18n";
import { pickerRows } from "../../src/utils/ioMapping";
import { generateProject } from "../model/generate";
import { painted, timed } from "../../src/testing/benchPaint";

export interface IoBench {
  size: { devices: number; connections: number; switches: number };
  prepare(): Promise<void>;
  first(): Promise<number>;
  baselineFirst(): Promise<number>;
  picker(): Promise<number>;
  baselinePicker(): Promise<number>;
}

declare global {
  interface Window {
    __ioBench?: IoBench;
  }
}

const bundle: ProjectBundle = generateProject({ devices: 5_000, connections: 20_000 });
hydrateCatalogStores(splitProjectBundle(bundle).catalogs);
beginProjectHydration("bench");

const container = document.getElementById("root")!;
const root = createRoot(container);
const plainHost = document.createElement("div");
document.body.append(plainHost);
let round = 0;

function show(view: React.ReactNode): void {
  root.render(
    <StrictMode>
      <ConfirmProvider>
        <ProjectProvider key={round} initialProject={bundle}>
          {view}
        </ProjectProvider>
      </ConfirmProvider>
    </StrictMode>,
  );
}

const escape = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;");
const plainRows = (texts: readonly string[]) => texts.map((text) => `<div>${escape(text)}</div>`).join("");
const texts = (selector: string) => Array.from(container.querySelectorAll(selector), (element) => element.textContent ?? "");

let firstTexts: string[] = [];
let pickerTexts: string[] = [];

function pointer(type: string, target: EventTarget, x: number, y: number): void {
  target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, pointerId: 1, isPrimary: true }));
}

const bench: IoBench = {
  size: { devices: bundle.devices.length, connections: bundle.connections.length, switches: 0 },

  async prepare() {
    round += 1;
    plainHost.innerHTML = "";
    show(null);
    await painted(() => true);
  },

  async first() {
    const time = await timed(
      () => show(<FrontPanelPage />),
      () => container.querySelector('[data-role="io-switch-list"]') !== null && container.querySelector('[data-role="io-panel"]') !== null,
    );
    // One row per switch card and per jack, list and panel alike. The list draws only the cards near
    // the viewport: the baseline's rows are every switch's and every free jack's, taken from the
    // project, and the panel's jacks as drawn.
    const model = buildPortModel(bundle.devices, bundle.connections);
    const listed = model.switches.flatMap((device) => {
      const ports = model.portsOf(device).filter((port) => port.type !== "power");
      const code = device.uniqueCode || model.typeOf(device).partNumber || "";
      return [`${device.label}${code}${translatePlural(ports.length, "{n} porta", "{n} porte")}`, ...freeLanPorts(device, model).map((port) => port.label)];
    });
    firstTexts = [...listed, ...texts('[data-role="io-panel"] [data-role="io-jack"]')];
    bench.size.switches = model.switches.length;
    return time;
  },

  baselineFirst() {
    const html = plainRows(firstTexts);
    plainHost.innerHTML = "";
    return timed(
      () => {
        plainHost.innerHTML = html;
      },
      () => plainHost.firstChild !== null,
    );
  },

  async picker() {
    // A free LAN jack of the first switch's panel, pressed and released over empty space.
    const jack = container.querySelector<HTMLElement>('[data-role="io-panel"] [data-role="io-jack"][data-status="free"]')!;
    const box = jack.getBoundingClientRect();
    pointer("pointerdown", jack, box.x + box.width / 2, box.y + box.height / 2);
    await painted(() => true);
    const time = await timed(
      () => pointer("pointerup", window, 5, window.innerHeight - 5),
      () => container.querySelector('[data-role="io-picker"]') !== null,
    );
    // The baseline draws every row the picker lists, not only the ones it draws near the viewport.
    const model = buildPortModel(bundle.devices, bundle.connections);
    const origin = { deviceId: jack.dataset.deviceId!, portId: jack.dataset.portId!, type: jack.dataset.portType! };
    pickerTexts = pickerRows(origin, bundle.devices, model.portsOf, model.used, "").map((row) => `${row.deviceLabel} · ${row.portLabel}`);
    return time;
  },

  baselinePicker() {
    const html = plainRows(pickerTexts);
    plainHost.innerHTML = "";
    return timed(
      () => {
        plainHost.innerHTML = html;
      },
      () => plainHost.firstChild !== null,
    );
  },
};

window.__ioBench = bench;
