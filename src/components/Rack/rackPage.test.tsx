// @vitest-environment jsdom
// The rack view without the edit right: every control that writes the rack catalog is disabled, and
// nothing a user can still fire reaches the store (it checks no rights of its own).
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CloudError } from "../../cloud/cloudError";
import type { WorkspaceNavigation } from "../GoTo/navigationContext";
import { WorkspaceNavigationContext } from "../GoTo/navigationContext";
import { ConfirmProvider } from "../ConfirmProvider";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { getRacks, setRacks } from "../../stores/rackStore";
import { RackPage } from "./RackPage";

const cloud = vi.hoisted(() => ({ proposeChange: vi.fn() }));
vi.mock("../../cloud/changeProposals", () => cloud);
vi.mock("../Proposals/useCloudProjectId", () => ({ useOpenCloudProjectId: () => "cloud-1" }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
window.matchMedia ??= ((query: string) => ({ matches: false, media: query, addEventListener: () => undefined, removeEventListener: () => undefined })) as unknown as typeof window.matchMedia;

const navigation = { revealIntent: null, clearRevealIntent: () => undefined } as unknown as WorkspaceNavigation;
const PROJECT = { devices: [{ id: "d1", typeId: "audio-mixer", label: "Mixer", x: 0, y: 0, rackId: "rack-1", rackPosition: 5, rackColumn: "full" }] };

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = "";
});

function mount(canEdit: boolean, accessRole?: string): HTMLElement {
  const host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root!.render(
      <ProjectProvider initialProject={PROJECT} initialCanEdit={canEdit} {...(accessRole ? { initialAccessRole: accessRole } : {})}>
        <ConfirmProvider>
          <WorkspaceNavigationContext.Provider value={navigation}>
            <RackPage />
          </WorkspaceNavigationContext.Provider>
        </ConfirmProvider>
      </ProjectProvider>,
    ),
  );
  return host;
}

const input = (element: HTMLInputElement, value: string) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(element, value);
  element.dispatchEvent(new Event("input", { bubbles: true }));
};

describe("the rack view without the edit right", () => {
  it("disables the rack card and the new rack, and leaves the store alone", () => {
    const racks = [{ id: "rack-1", name: "Rack A", totalU: 42, zone: "" }];
    act(() => setRacks(racks));
    const host = mount(false);
    const card = host.querySelector('[data-role="rack-card"]')!;
    const controls = [...card.querySelectorAll<HTMLInputElement | HTMLSelectElement | HTMLButtonElement>(".rack-card-head input, .rack-card-head button, .rack-card-settings input, .rack-card-settings select")];
    expect(controls.length).toBeGreaterThanOrEqual(5);
    expect(controls.filter((control) => !control.disabled)).toEqual([]);
    expect(host.querySelector<HTMLButtonElement>('[data-role="add-rack"]')!.disabled).toBe(true);
    expect(host.querySelector<HTMLInputElement>('[data-role="new-rack-name"]')!.disabled).toBe(true);

    act(() => {
      input(host.querySelector<HTMLInputElement>('[data-role="rack-height"]')!, "12");
      input(card.querySelector<HTMLInputElement>(".rack-name")!, "Altro");
      host.querySelector<HTMLButtonElement>('[data-role="remove-rack"]')!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    });
    expect(getRacks()).toBe(racks);
    expect(host.querySelector('[role="alertdialog"]')).toBeNull();
  });

  it("lets an editor change the rack", () => {
    act(() => setRacks([{ id: "rack-1", name: "Rack A", totalU: 42, zone: "" }]));
    const host = mount(true);
    act(() => input(host.querySelector<HTMLInputElement>('[data-role="rack-height"]')!, "12"));
    expect(getRacks()[0]!.totalU).toBe(12);
  });
});

describe("a proposer's drop", () => {
  function drop(): HTMLElement {
    act(() => setRacks([{ id: "rack-1", name: "Rack A", totalU: 42, zone: "" }]));
    const host = mount(false, "technician");
    const row = host.querySelector('[data-role="rack-free-row"][data-unit="20"]')!;
    const event = new Event("drop", { bubbles: true, cancelable: true });
    Object.defineProperty(event, "dataTransfer", { value: { types: ["application/x-project-device-id"], getData: (type: string) => (type === "application/x-project-device-id" ? "d1" : "") } });
    act(() => {
      row.dispatchEvent(event);
    });
    return host;
  }
  const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

  it("sends the proposal for the cloud project and moves nothing", async () => {
    cloud.proposeChange.mockReset().mockResolvedValue({ id: "p-1" });
    const host = drop();
    await settle();
    expect(cloud.proposeChange).toHaveBeenCalledWith({
      projectId: "cloud-1",
      category: "racks",
      targetId: "d1",
      summary: 'Mixer: da "Rack A · U5" a "Rack A · U20"',
      changes: { rackId: { from: "rack-1", to: "rack-1" }, rackPosition: { from: 5, to: 20 }, rackColumn: { from: "full", to: "full" } },
    });
    expect(host.querySelector('[data-role="rack-device-block"][data-id="d1"]')!.getAttribute("data-units")).toBe("5-6");
    expect(document.querySelector('[role="alertdialog"]')).toBeNull();
  });

  it.each([
    ["its message", new CloudError("Sessione scaduta: accedi di nuovo.", "auth"), "Sessione scaduta: accedi di nuovo."],
    ["the send's failure text", new CloudError("", "rls"), "Invio proposta non riuscito."],
  ])("tells a failed send with %s", async (_, error, text) => {
    cloud.proposeChange.mockReset().mockRejectedValue(error);
    const host = drop();
    await settle();
    expect(document.querySelector('[role="alertdialog"]')!.textContent).toContain(text);
    expect(host.querySelector('[data-role="rack-device-block"][data-id="d1"]')!.getAttribute("data-units")).toBe("5-6");
  });
});
