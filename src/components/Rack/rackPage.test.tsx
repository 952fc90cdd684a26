// @vitest-environment jsdom
// The rack view without the edit right: every control that writes the rack catalog is disabled, and
// nothing a user can still fire reaches the store (it checks no rights of its own).
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { WorkspaceNavigation } from "../GoTo/navigationContext";
import { WorkspaceNavigationContext } from "../GoTo/navigationContext";
import { ConfirmProvider } from "../ConfirmProvider";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { getRacks, setRacks } from "../../stores/rackStore";
import { RackPage } from "./RackPage";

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
  it("moves nothing and says that proposals cannot be sent yet", () => {
    act(() => setRacks([{ id: "rack-1", name: "Rack A", totalU: 42, zone: "" }]));
    const host = mount(false, "technician");
    const row = host.querySelector('[data-role="rack-free-row"][data-unit="20"]')!;
    const drop = new Event("drop", { bubbles: true, cancelable: true });
    Object.defineProperty(drop, "dataTransfer", { value: { types: ["application/x-project-device-id"], getData: (type: string) => (type === "application/x-project-device-id" ? "d1" : "") } });
    act(() => {
      row.dispatchEvent(drop);
    });
    expect(host.querySelector('[data-role="rack-device-block"][data-id="d1"]')!.getAttribute("data-units")).toBe("5-6");
    expect(document.querySelector('[role="alertdialog"]')!.textContent).toContain('Le proposte di modifica non sono ancora disponibili: la proposta "Mixer: da "Rack A · U5" a "Rack A · U20"" non è stata inviata.');
  });
});
