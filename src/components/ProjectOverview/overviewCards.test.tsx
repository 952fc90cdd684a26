// @vitest-environment jsdom
// The overview's cards as a user works them: the title block's date field, floors and zones with
// their cable numbering, physical cable types in use, and a read-only copy.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Connection, Device } from "../../model/records";
import { ProjectProvider, useProject } from "../../provider/ProjectProvider";
import type { ProjectValue } from "../../provider/projectSession";
import { installSyncStateSource } from "../../provider/syncState";
import { getFloors, setFloors } from "../../stores/floorStore";
import { getPhysicalCableTypes, setPhysicalCableTypes } from "../../stores/physicalCableTypeStore";
import { getZones, setZones } from "../../stores/zoneStore";
import { ConfirmProvider } from "../ConfirmProvider";
import { CableTypesCard } from "./CableTypesCard";
import { FloorsZonesCard } from "./FloorsZonesCard";
import { DateField, ProjectInfoCard } from "./ProjectInfoCard";

const uploads = vi.hoisted(() => ({ calls: [] as [string, string][] }));
vi.mock("../../cloud/projectFiles", async (original) => ({
  ...(await original<typeof import("../../cloud/projectFiles")>()),
  uploadProjectFile: (projectId: string, kind: string) => {
    uploads.calls.push([projectId, kind]);
    return Promise.resolve({ fileId: "file-7", objectKey: "k" });
  },
  downloadProjectFileAsDataUrl: () => Promise.resolve("data:image/png;base64,RklMRQ=="),
}));
vi.mock("../../platform/fileBridge", async (original) => ({
  ...(await original<typeof import("../../platform/fileBridge")>()),
  pickFiles: () => Promise.resolve(new File([new Uint8Array([137, 80, 78, 71])], "logo.png", { type: "image/png" })),
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = "";
  act(() => {
    setZones([]);
    setFloors([]);
    setPhysicalCableTypes([]);
  });
});

function render(node: React.ReactNode): HTMLElement {
  const host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(node));
  return host;
}

let project: ProjectValue | null = null;

function mountProject(node: React.ReactNode, initialProject: object, canEdit = true): HTMLElement {
  const seen = (value: ProjectValue) => {
    project = value;
  };
  const Probe = () => {
    seen(useProject());
    return null;
  };
  return render(
    <ConfirmProvider>
      <ProjectProvider initialProject={initialProject} initialCanEdit={canEdit}>
        <Probe />
        {node}
      </ProjectProvider>
    </ConfirmProvider>,
  );
}

function type(input: Element, value: string) {
  const proto = input instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event(input instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}
const key = (target: Element, name: string) => act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true })));
const click = (target: Element) => act(() => void (target as HTMLElement).click());
const blur = (target: Element) =>
  act(() => {
    (target as HTMLElement).focus();
    (target as HTMLElement).blur();
  });
const button = (host: ParentNode, text: string) => [...host.querySelectorAll("button")].find((entry) => entry.textContent?.trim() === text)!;

describe("the date field", () => {
  it.each([
    ["Enter reads a typed date", "05/03/2026", "Enter", ["2026-03-05"], false],
    ["leaving reads it too", "5.3.26", "blur", ["2026-03-05"], false],
    ["an unreadable date is kept and marked", "32/13/2026", "Enter", [], true],
    ["the same date stores nothing", "01/02/2026", "Enter", [], false],
  ])("%s", (_name, text, how, commits, invalid) => {
    const onCommit = vi.fn();
    const host = render(<DateField stored="2026-02-01" onCommit={onCommit} />);
    const input = host.querySelector('input[data-field="date"]')!;
    expect((input as HTMLInputElement).value).toBe("01/02/2026");
    expect(input.getAttribute("placeholder")).toBe("gg/mm/aaaa");
    type(input, text);
    if (how === "Enter") key(input, "Enter");
    else blur(input);
    expect(onCommit.mock.calls.map((call) => call[0])).toEqual(commits);
    expect(input.getAttribute("aria-invalid") === "true").toBe(invalid);
    if (invalid) expect((input as HTMLInputElement).value).toBe(text);
  });

  it("Escape drops the typed text", () => {
    const onCommit = vi.fn();
    const host = render(<DateField stored="2026-02-01" onCommit={onCommit} />);
    const input = host.querySelector('input[data-field="date"]')!;
    type(input, "garbage");
    key(input, "Escape");
    expect((input as HTMLInputElement).value).toBe("01/02/2026");
    expect(onCommit).not.toHaveBeenCalled();
  });

  it("prints the stored date in the chosen format, and says when the stored value is no date", () => {
    const host = mountProject(<ProjectInfoCard link={null} />, { titleBlock: { date: "2026-03-05", dateFormat: "dd.mm.yyyy" } });
    expect(host.querySelector('[data-role="printed-date"]')!.textContent).toBe("Nel cartiglio: 05.03.2026");
    act(() => {
      project!.setTitleBlock({ date: "marzo 2026" });
    });
    expect(host.querySelector('[data-role="printed-date"]')!.textContent).toContain("valore non riconosciuto come data");
    const options = [...host.querySelectorAll('[data-role="date-format"] option')].map((option) => option.textContent);
    expect(options).toContain("27.03.2026 · gg.mm.aaaa");
    type(host.querySelector('[data-role="date-format"]')!, "");
    expect(project!.titleBlock.dateFormat).toBeNull();
  });
});

describe("the logos", () => {
  it.each([
    ["a synced cloud project keeps a file id", { status: "synced", cloudProjectId: "cloud-1", cloudRevision: 2 } as const, { logoFileId: "file-7", logoDataUrl: null }, [["cloud-1", "project_logo"]]],
    ["a read-only copy keeps it inline", { status: "read-only", cloudProjectId: "cloud-1", cloudRevision: 2 } as const, { logoFileId: null }, []],
  ])("%s", async (_name, state, stored, calls) => {
    uploads.calls = [];
    const uninstall = installSyncStateSource({ sessionLocalId: () => "local-1", syncState: () => state });
    try {
      const host = mountProject(<ProjectInfoCard link={{ cloudProjectId: "cloud-1", organizationId: null, ownerId: null, clientId: null }} />, {});
      expect(host.querySelector('[data-role="logo"] .overview-logo-box')!.textContent).toBe("Nessuno");
      click(button(host.querySelector('[data-role="logo"]')!, "Carica logo"));
      await vi.waitFor(async () => {
        await act(async () => {
          await new Promise((resolve) => setTimeout(resolve, 5));
        });
        expect(host.querySelector('[data-role="logo"]')!.getAttribute("data-logo-state")).toBe("ready");
      });
      expect(project!.titleBlock).toMatchObject(stored);
      expect(uploads.calls).toEqual(calls);
    } finally {
      uninstall();
    }
  });
});

describe("floors and zones", () => {
  const devices: Device[] = [
    { id: "d1", typeId: "ptz-camera", label: "Cam", x: 0, y: 0, zone: "Sala", zoneId: "z1" },
    { id: "d2", typeId: "ptz-camera", label: "Cam 2", x: 0, y: 0, zone: "Sala", zoneId: "z1" },
  ];

  it("carries a floor rename to its zones and a zone rename to its devices", () => {
    act(() => {
      setFloors([{ id: "f1", name: "PT", code: "0" }]);
      setZones([{ id: "z1", name: "Sala", floor: "PT", code: "S" }]);
    });
    const host = mountProject(<FloorsZonesCard />, { devices });
    click(host.querySelector('[data-floor="f1"] button')!);
    type(host.querySelector('[data-floor="f1"] input')!, "Piano terra");
    key(host.querySelector('[data-floor="f1"] input')!, "Enter");
    expect(getFloors()[0]!.name).toBe("Piano terra");
    expect(getZones()[0]!.floor).toBe("Piano terra");
    expect(host.querySelector('[data-zone="z1"] [data-role="zone-members"]')!.textContent).toBe("2 dispositivi");

    click(host.querySelector('[data-zone="z1"] button')!);
    type(host.querySelector('[data-zone="z1"] input[aria-label="Nome zona"]')!, "  Regia ");
    key(host.querySelector('[data-zone="z1"] input')!, "Enter");
    expect(getZones()[0]!.name).toBe("Regia");
    expect(project!.devices.map((device) => device.zone)).toEqual(["Regia", "Regia"]);
  });

  it("previews the next cable with the edited prefix and commits prefix and start, removing them when emptied", () => {
    act(() => setZones([{ id: "z1", name: "Sala", floor: "", code: "" }]));
    const connections = [{ id: "c1", code: "VAP-07", type: "lan", fromDeviceId: "d1", fromPortId: "lan", toDeviceId: "d2", toPortId: "lan" }] as Connection[];
    const host = mountProject(<FloorsZonesCard />, { devices, connections });
    click(host.querySelector('[data-zone="z1"] button')!);
    type(host.querySelector('[data-field="cablePrefix"]')!, " VAP ");
    expect(host.querySelector('[data-role="next-cable"]')!.textContent).toBe("Prossimo cavo: VAP-08");
    type(host.querySelector('[data-field="cableStartNumber"]')!, "19.6");
    expect(host.querySelector('[data-role="next-cable"]')!.textContent).toBe("Prossimo cavo: VAP-20");
    key(host.querySelector('[data-field="cableStartNumber"]')!, "Enter");
    expect(getZones()[0]).toMatchObject({ cablePrefix: "VAP", cableStartNumber: 20 });

    click(host.querySelector('[data-zone="z1"] button')!);
    type(host.querySelector('[data-field="cablePrefix"]')!, "");
    type(host.querySelector('[data-field="cableStartNumber"]')!, "");
    key(host.querySelector('[data-field="cablePrefix"]')!, "Enter");
    expect(getZones()[0]).not.toHaveProperty("cablePrefix");
    expect(getZones()[0]).not.toHaveProperty("cableStartNumber");
  });
});

describe("physical cable types", () => {
  it("remaps a type two cables use before deleting it", async () => {
    act(() =>
      setPhysicalCableTypes([
        { id: "t-cat6", label: "CAT6", code: "C6" },
        { id: "t-cat7", label: "CAT7", code: "C7" },
      ]),
    );
    const connections = ["c1", "c2"].map((id) => ({ id, code: id.toUpperCase(), type: "lan", fromDeviceId: null, fromPortId: null, toDeviceId: null, toPortId: null, physicalCableTypeId: "t-cat6" }));
    const host = mountProject(<CableTypesCard />, { connections });
    click(host.querySelector('[data-cable-type="t-cat6"] button[title="Elimina tipo fisico"]')!);
    const dialog = document.querySelector('[data-role="cable-type-in-use"]')!;
    expect(dialog.querySelector('[data-role="base-usage"]')!.textContent).toBe("2 cavi lo usano come tipo base");
    expect(dialog.textContent).toContain("Cavi: C1, C2");
    expect(button(dialog, "Remappa ed elimina").disabled).toBe(true);
    type(dialog.querySelector("select")!, "t-cat7");
    click(button(dialog, "Remappa ed elimina"));
    expect(project!.connections.map((connection) => connection.physicalCableTypeId)).toEqual(["t-cat7", "t-cat7"]);
    expect(getPhysicalCableTypes().map((entry) => entry.id)).toEqual(["t-cat7"]);
    expect(document.querySelector('[data-role="cable-type-in-use"]')).toBeNull();

    click(host.querySelector('[data-cable-type="t-cat7"] button[title="Elimina tipo fisico"]')!);
    expect(document.querySelector('[data-role="cable-type-in-use"]')!.textContent).toContain("Crea prima un altro tipo fisico");
  });
});

describe("a copy without the edit right", () => {
  it("shows the cards' values with every control disabled", () => {
    act(() => setZones([{ id: "z1", name: "Sala" }]));
    const host = mountProject(
      <>
        <ProjectInfoCard link={null} />
        <FloorsZonesCard />
        <CableTypesCard />
      </>,
      { titleBlock: { projectName: "Museo" } },
      false,
    );
    expect((host.querySelector('input[data-field="projectName"]') as HTMLInputElement).value).toBe("Museo");
    const controls = [...host.querySelectorAll("input, select, textarea, button")];
    expect(controls.length).toBeGreaterThan(10);
    expect(controls.filter((control) => !control.matches(":disabled")).map((control) => control.outerHTML)).toEqual([]);
  });
});

