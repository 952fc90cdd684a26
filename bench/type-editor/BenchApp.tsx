// The page of the type editor benchmark (typeEditor.measure.ts builds the real page with this as
// its App). It stores 40 generated projects (1,000 devices, 4,000 cables each) in the browser's
// projects database and mounts the project's type panel on a custom type with 400 ports. Each
// step answers milliseconds; the baselines run in the same page.
import { useEffect } from "react";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { ConfirmProvider } from "../../src/components/ConfirmProvider";
import { LibraryTypeSection } from "../../src/components/DeviceTypeEditor/LibraryTypeSection";
import { getLiveDeviceType } from "../../src/library/deviceLibrary";
import { saveCustomType, writeTypePatch } from "../../src/library/libraryWrites";
import { scanTypePortUsage } from "../../src/library/typeUsageScan";
import type { DeviceType, Port } from "../../src/model/records";
import { ProjectProvider } from "../../src/provider/ProjectProvider";
import { setLocalDataOwner } from "../../src/storage/localDataOwner";
import { createProject, deleteProject, listProjects, loadProjectBundle } from "../../src/storage/projectStore";
import { generateProject } from "../model/generate";

export interface TypeEditorBench {
  seed(count: number): Promise<number>;
  scan(rounds: number): Promise<number>;
  listAndLoad(rounds: number): Promise<number>;
  addPort(rounds: number): Promise<number>;
  changeSide(rounds: number): Promise<number>;
  writeAndList(rounds: number): Promise<number>;
}

declare global {
  interface Window {
    __typeEditorBench?: TypeEditorBench;
  }
}

const TYPE_ID = "bench-type-400";
const SCANNED_TYPE = "ptz-camera";
const SIDES = ["top", "right", "bottom", "left"] as const;

function benchType(): DeviceType {
  const ports: Port[] = Array.from({ length: 400 }, (_, i) => ({ id: `p${i}`, label: `P${i + 1}`, type: i % 2 === 0 ? "lan" : "audio", side: SIDES[i % 4]!, offset: 0.08 + (0.84 * Math.floor(i / 4)) / 99 }));
  return { id: TYPE_ID, name: "Banco 400 porte", category: "av", width: 400, height: 300, ports };
}

const painted = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
const rows = () => document.querySelectorAll('[data-role="device-type-editor"] [data-role="port-row"]').length;

async function untilPainted(ready: () => boolean): Promise<void> {
  while (!ready()) await new Promise((resolve) => requestAnimationFrame(resolve));
  await painted();
}

const store = { listProjects, loadProjectBundle: (id: string) => loadProjectBundle(id), listCloudProjects: null };

let scratch: Root | null = null;
function scratchRoot(): Root {
  if (!scratch) {
    const host = document.createElement("div");
    document.body.append(host);
    scratch = createRoot(host);
  }
  return scratch;
}

function resetType(): void {
  saveCustomType(benchType());
}

const bench: TypeEditorBench = {
  async seed(count) {
    for (const meta of await listProjects()) await deleteProject(meta.id);
    const bundle = generateProject({ devices: 1000, connections: 4000 });
    const begun = performance.now();
    for (let i = 0; i < count; i += 1) await createProject(`Banco ${i + 1}`, bundle);
    return performance.now() - begun;
  },
  async scan(rounds) {
    const portId = getLiveDeviceType(SCANNED_TYPE)!.ports[0]!.id;
    let total = 0;
    for (let i = 0; i < rounds; i += 1) {
      const begun = performance.now();
      const report = await scanTypePortUsage(SCANNED_TYPE, portId, store, null);
      if (report.incompleteReasons.length > 0) throw new Error(report.incompleteReasons.join("; "));
      total += performance.now() - begun;
    }
    return total / rounds;
  },
  async listAndLoad(rounds) {
    let total = 0;
    for (let i = 0; i < rounds; i += 1) {
      const begun = performance.now();
      for (const meta of await listProjects()) await loadProjectBundle(meta.id);
      total += performance.now() - begun;
    }
    return total / rounds;
  },
  async addPort(rounds) {
    resetType();
    await untilPainted(() => rows() === 400);
    let total = 0;
    for (let i = 0; i < rounds; i += 1) {
      const before = rows();
      const begun = performance.now();
      document.querySelector<HTMLButtonElement>('[data-role="port-add"]')!.click();
      await untilPainted(() => rows() === before + 1);
      total += performance.now() - begun;
    }
    return total / rounds;
  },
  async changeSide(rounds) {
    resetType();
    await untilPainted(() => rows() === 400);
    let total = 0;
    for (let i = 0; i < rounds; i += 1) {
      const portId = `p${i * 4}`;
      const side = SIDES[(i % 3) + 1]!;
      const select = document.querySelector<HTMLSelectElement>(`[data-role="port-row"][data-port-id="${portId}"] [data-role="port-side"]`)!;
      const begun = performance.now();
      select.value = side;
      select.dispatchEvent(new Event("change", { bubbles: true }));
      await untilPainted(() => document.querySelector(`.port-group[data-side="${side}"] [data-port-id="${portId}"]`) !== null);
      total += performance.now() - begun;
    }
    return total / rounds;
  },
  async writeAndList(rounds) {
    resetType();
    let total = 0;
    for (let i = 0; i < rounds; i += 1) {
      const begun = performance.now();
      const ports = [...getLiveDeviceType(TYPE_ID)!.ports];
      ports[i] = { ...ports[i]!, side: SIDES[(i % 3) + 1]! };
      writeTypePatch(TYPE_ID, { ports });
      flushSync(() =>
        scratchRoot().render(
          <ul key={i}>
            {ports.map((port) => (
              <li key={port.id}>
                {port.label} {port.type} {port.side} {port.offset.toFixed(2)}
              </li>
            ))}
          </ul>,
        ),
      );
      await painted();
      total += performance.now() - begun;
    }
    return total / rounds;
  },
};

function Bench() {
  useEffect(() => {
    // The page's start installs its own library store: the type goes in once the page is up, and
    // the panel, which reads the type live, shows it then.
    setLocalDataOwner("bench-user");
    resetType();
    window.__typeEditorBench = bench;
  }, []);
  return (
    <ConfirmProvider>
      <p data-testid="type-editor-bench">type editor bench</p>
      <ProjectProvider initialProject={{ devices: [{ id: "dev-1", typeId: TYPE_ID, label: "Banco", x: 200, y: 120 }], connections: [] }}>
        <div style={{ width: 420 }}>
          <LibraryTypeSection typeId={TYPE_ID} />
        </div>
      </ProjectProvider>
    </ConfirmProvider>
  );
}

export function App() {
  return <Bench />;
}
