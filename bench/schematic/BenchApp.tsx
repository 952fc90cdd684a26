// The App of the schematic benchmark's page (schematic.measure.ts builds the real page with this in
// place of the application): a generated project opened through the real provider (stores
// hydrated, the library sidebar, the canvas with its router worker), and measured steps for the
// driver: the first full drawing and the main-thread time of one drag frame, beside a bare SVG
// element moved the same way.
import "../../src/App/frame.css";
import { SchematicCanvas } from "../../src/components/Canvas/SchematicCanvas";
import { Sidebar } from "../../src/components/Sidebar/Sidebar";
import { getDeviceType, liveRackUnits } from "../../src/library/deviceLibrary";
import type { ProjectBundle } from "../../src/model/bundle";
import type { Device } from "../../src/model/records";
import { splitProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle } from "../../src/model/normalize";
import { ProjectProvider } from "../../src/provider/ProjectProvider";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration } from "../../src/stores/projectHydration";
import { generateProject } from "../model/generate";

export interface SchematicBench {
  size: { devices: number; connections: number };
  /** Milliseconds from mounting to the drawing with every route exact, painted. */
  firstDrawMs: number;
  /** Main-thread milliseconds of each frame of a device drag (pointer move to updated layout). */
  dragFrames(steps: number): Promise<number[]>;
  /** How many times the dragged device's cables were drawn anew during the last drag. */
  cableUpdates: number;
  /** The same for a bare SVG rectangle moved by a pointer listener. */
  bareFrames(steps: number): Promise<number[]>;
}

declare global {
  interface Window {
    __schematicBench?: Promise<SchematicBench>;
  }
}

const params = new URLSearchParams(location.search);
const SIZE = { devices: Number(params.get("devices") ?? 1000), connections: Number(params.get("cables") ?? 2000) };

const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
const macrotask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

async function until(test: () => boolean, timeoutMs = 120_000): Promise<void> {
  const end = performance.now() + timeoutMs;
  while (!test()) {
    if (performance.now() > end) throw new Error("timed out");
    await frame();
  }
}

/**
 * The generator's project drawn as a schematic: its devices in a grid by index (the generator
 * spreads them over 20,000 units) and each cable's far ends moved to a neighbour of its first
 * device on a port of the same signal type where it has one, as cables run on a site's schematic
 * (the generator joins random pairs across the whole sheet).
 */
function asSchematic(bundle: ProjectBundle): ProjectBundle {
  const side = Math.ceil(Math.sqrt(bundle.devices.length));
  const devices = bundle.devices.map((device, i) => ({ ...device, x: (i % side) * 420 + (device.x % 60), y: Math.floor(i / side) * 300 + (device.y % 40) }));
  const index = new Map(devices.map((device, i) => [device.id, i]));
  const near = (i: number, k: number) => devices[Math.min(devices.length - 1, Math.max(0, i + [1, -1, side, -side, side + 1][k % 5]!))]!;
  const portFor = (device: Device, type: string, wanted: string | null) => {
    const ports = getDeviceType(device.typeId).ports;
    return (ports.find((port) => port.id === wanted && port.type === type) ?? ports.find((port) => port.type === type) ?? ports[0])?.id ?? null;
  };
  const connections = bundle.connections.map((connection, k) => {
    const i = index.get(connection.fromDeviceId ?? "") ?? 0;
    const to = near(i, k);
    const branches = connection.toEndpoints?.map((branch, b) => {
      const end = near(i, k + b + 1);
      return { ...branch, deviceId: end.id, portId: portFor(end, connection.type, branch.portId) ?? branch.portId };
    });
    return { ...connection, manualPoints: null, toDeviceId: to.id, toPortId: portFor(to, connection.type, connection.toPortId), ...(branches ? { toEndpoints: branches } : {}) };
  });
  return { ...bundle, devices, connections };
}

/** Moves a pointer over an element in `steps` frames; each frame's time from the event until the DOM answered. */
async function framesOf(target: Element, steps: number, answered: (i: number) => boolean): Promise<number[]> {
  const box = target.getBoundingClientRect();
  const x = box.left + Math.min(20, box.width / 2);
  const y = box.top + Math.min(20, box.height / 2);
  const init = { bubbles: true, pointerId: 1, pointerType: "mouse", button: 0, isPrimary: true };
  target.dispatchEvent(new PointerEvent("pointerdown", { ...init, clientX: x, clientY: y, buttons: 1 }));
  const times: number[] = [];
  for (let i = 1; i <= steps; i++) {
    await frame();
    const start = performance.now();
    window.dispatchEvent(new PointerEvent("pointermove", { ...init, clientX: x + i * 3, clientY: y + (i % 2), buttons: 1 }));
    while (!answered(i)) await macrotask();
    document.body.getBoundingClientRect();
    times.push(performance.now() - start);
  }
  window.dispatchEvent(new PointerEvent("pointerup", { ...init, clientX: x + steps * 3, clientY: y }));
  await frame();
  return times;
}

const bundle = normalizeProjectBundle(asSchematic(generateProject(SIZE)), { liveRackUnits });
beginProjectHydration("bench");
hydrateCatalogStores(splitProjectBundle(bundle).catalogs);
const started = performance.now();

export function App() {
  return (
    <ProjectProvider initialProject={bundle}>
      <div className="schematic-layout" style={{ height: "100vh", display: "flex" }}>
        <Sidebar />
        <div className="schematic-canvas-area" style={{ flex: 1 }}>
          <SchematicCanvas projectId="bench" />
        </div>
      </div>
    </ProjectProvider>
  );
}

async function start(): Promise<SchematicBench> {
  const canvas = () => document.querySelector('[data-role="schematic-canvas"]');
  await until(() => canvas() !== null && canvas()!.querySelector('[data-role="device"]') !== null && canvas()!.querySelector('[data-role="routing-status"]') === null);
  await frame();
  const firstDrawMs = performance.now() - started;

  const bench: SchematicBench = {
    size: SIZE,
    firstDrawMs,
    cableUpdates: 0,
    async dragFrames(steps) {
      // The re-layout after the previous drag first: its messages are read on this thread.
      await until(() => canvas()!.querySelector('[data-role="routing-status"]') === null);
      await frame();
      const body = canvas()!.querySelector('[data-role="device-body"]')!;
      const group = body.closest('[data-role="device"]')!;
      const id = group.getAttribute("data-device-id");
      // Where the block is shown: its own transform, shifted by the drag layer while it moves.
      const before = () => {
        const layer = canvas()!.querySelector<HTMLElement>('[data-role="drag-layer"]');
        return `${canvas()!.querySelector(`[data-role="device"][data-device-id="${id}"]`)?.getAttribute("transform")} ${layer?.style.transform ?? ""}`;
      };
      let last = before();
      // The cables drawn with the moving block: counted each time their drawing changes.
      const cablesDrawn = () => [...canvas()!.querySelectorAll('[data-role="drag-cables"] path')].map((path) => path.getAttribute("d")).join("|");
      let drawn = "";
      bench.cableUpdates = 0;
      const observer = new MutationObserver(() => {
        const now = cablesDrawn();
        if (now !== drawn && now !== "") bench.cableUpdates += drawn === "" ? 0 : 1;
        drawn = now;
      });
      observer.observe(canvas()!, { subtree: true, childList: true, attributes: true, attributeFilter: ["d"] });
      const frames = await framesOf(body, steps, () => {
        const now = before();
        if (now === last) return false;
        last = now;
        return true;
      });
      observer.disconnect();
      return frames;
    },
    async bareFrames(steps) {
      const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
      svg.setAttribute("style", "position:fixed;left:0;top:0;width:400px;height:300px");
      const rect = document.createElementNS("http://www.w3.org/2000/svg", "rect");
      rect.setAttribute("width", "80");
      rect.setAttribute("height", "60");
      svg.append(rect);
      document.body.append(svg);
      const move = (event: PointerEvent) => rect.setAttribute("x", String(event.clientX));
      window.addEventListener("pointermove", move);
      let seen = rect.getAttribute("x");
      const times = await framesOf(rect, steps, () => {
        const now = rect.getAttribute("x");
        if (now === seen) return false;
        seen = now;
        return true;
      });
      window.removeEventListener("pointermove", move);
      svg.remove();
      return times;
    },
  };
  return bench;
}

window.__schematicBench = start();
