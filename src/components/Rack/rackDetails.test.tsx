// @vitest-environment jsdom
// A custom blank panel's logo: a cloud project sends it to the file service and keeps its id, a local
// project keeps it as a data URL. And what "Aggiungi dispositivo non a rack" offers, by zone.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Device, RackAccessory } from "../../model/records";
import { ProjectProvider, useProject } from "../../provider/ProjectProvider";
import { installSyncStateSource } from "../../provider/syncState";
import { RackDetails } from "./RackDetails";
import { containerCandidates } from "./rackModel";

const uploads = vi.hoisted(() => ({ calls: [] as [string, string, Blob][] }));
vi.mock("../../cloud/projectFiles", async (original) => ({
  ...(await original<typeof import("../../cloud/projectFiles")>()),
  uploadProjectFile: (projectId: string, kind: string, file: Blob) => {
    uploads.calls.push([projectId, kind, file]);
    return Promise.resolve({ fileId: "file-9", objectKey: "k" });
  },
  downloadProjectFileAsDataUrl: () => Promise.resolve("data:image/png;base64,RklMRQ=="),
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const PANEL: RackAccessory = { id: "p1", typeId: "blank-panel-custom", rackId: "r1", rackPosition: 3, ru: 1, rackColumn: "full", label: "Pannello" };

let root: Root | null = null;
let uninstall: (() => void) | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  uninstall?.();
  uninstall = null;
  uploads.calls = [];
  document.body.innerHTML = "";
});

function mount(): { host: HTMLElement; panel: () => RackAccessory } {
  let read: () => RackAccessory = () => PANEL;
  const Probe = () => {
    const project = useProject();
    read = () => project.rackAccessories.find((entry) => entry.id === "p1")!;
    return null;
  };
  const host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root!.render(
      <ProjectProvider initialProject={{ rackAccessories: [PANEL] }} initialCanEdit>
        <Probe />
        <RackDetails selection={{ kind: "accessory", id: "p1" }} canEdit readOnly={false} onSelect={() => undefined} />
      </ProjectProvider>,
    ),
  );
  return { host, panel: () => read() };
}

async function chooseLogo(host: HTMLElement): Promise<void> {
  const input = host.querySelector<HTMLInputElement>('[data-role="panel-logo-file"]')!;
  Object.defineProperty(input, "files", { configurable: true, value: [new File([new Uint8Array([137, 80, 78, 71])], "logo.png", { type: "image/png" })] });
  act(() => {
    input.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await vi.waitFor(async () => {
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 5));
    });
    expect(host.querySelector('[data-role="panel-logo-preview"]')!.getAttribute("data-logo-state")).toBe("ready");
  });
}

describe("a custom panel's logo", () => {
  it("goes to the file service for a cloud project and shows the loaded file", async () => {
    uninstall = installSyncStateSource({ sessionLocalId: () => "local-1", syncState: () => ({ status: "synced", cloudProjectId: "cloud-1", cloudRevision: 3 }) });
    const { host, panel } = mount();
    await chooseLogo(host);
    expect(uploads.calls.map(([projectId, kind]) => [projectId, kind])).toEqual([["cloud-1", "project_logo"]]);
    expect(panel()).toMatchObject({ logoFileId: "file-9", logoDataUrl: null });
    expect(host.querySelector('[data-role="panel-logo-preview"] img')!.getAttribute("src")).toBe("data:image/png;base64,RklMRQ==");
  });

  it.each([
    ["a local project", null],
    ["a read-only cloud session", { status: "read-only", cloudProjectId: "cloud-1", cloudRevision: 3 } as const],
  ])("stays in %s as a data URL", async (_name, state) => {
    if (state) uninstall = installSyncStateSource({ sessionLocalId: () => "local-1", syncState: () => state });
    const { host, panel } = mount();
    await chooseLogo(host);
    expect(uploads.calls).toEqual([]);
    expect(panel()).toMatchObject({ logoFileId: null, logoDataUrl: expect.stringMatching(/^data:image\/png;base64,/) });
  });
});

describe("devices offered to a container", () => {
  const device = (id: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "ptz-camera", label: id, x: 0, y: 0, ...fields });
  it("offers unracked devices of 0 units, grouped by zone in the zone rows' order", () => {
    const zones = [
      { id: "z-b", name: "Sala B" },
      { id: "z-a", name: "Sala A" },
    ];
    const devices = [
      device("loose"),
      device("b1", { zoneId: "z-b", zone: "Sala B" }),
      device("a-by-name", { zone: "Sala A" }),
      device("legacy", { zone: "Magazzino" }),
      device("in-drawer", { zoneId: "z-a", containerId: "d1", rackId: "r1" }),
      device("racked", { zoneId: "z-a", rackId: "r1" }),
      device("rack-unit", { typeId: "audio-mixer", zoneId: "z-a" }),
    ];
    expect(containerCandidates(devices, zones).map((group) => [group.label, group.devices.map((entry) => entry.id)])).toEqual([
      ["Magazzino", ["legacy"]],
      ["Sala A", ["a-by-name"]],
      ["Sala B", ["b1"]],
      ["Senza zona", ["loose"]],
    ]);
  });
});
