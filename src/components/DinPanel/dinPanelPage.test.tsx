// @vitest-environment jsdom
// The electrical panel view without the edit right: the new panel form, the card's controls and
// "Elimina" are disabled, and nothing a user can still fire reaches the store (it checks no rights
// of its own, so a read-only delete would leave devices on a missing panel).
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { ConfirmProvider } from "../ConfirmProvider";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { getDinPanels, setDinPanels } from "../../stores/dinPanelStore";
import { DinPanelPage } from "./DinPanelPage";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
window.matchMedia ??= ((query: string) => ({ matches: false, media: query, addEventListener: () => undefined, removeEventListener: () => undefined })) as unknown as typeof window.matchMedia;

const PROJECT = {
  devices: [{ id: "d1", typeId: "audio-mixer", label: "Attuatore", x: 0, y: 0, dinMountable: true, dinPanelId: "p1", dinPanelRow: 0, dinPanelModuleStart: 0 }],
};

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = "";
});

function mount(canEdit: boolean): HTMLElement {
  const host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root!.render(
      <ProjectProvider initialProject={PROJECT} initialCanEdit={canEdit}>
        <ConfirmProvider>
          <DinPanelPage />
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
const click = (element: Element): void => {
  element.dispatchEvent(new MouseEvent("click", { bubbles: true }));
};

describe("the electrical panel view without the edit right", () => {
  it("disables the form, the card and Elimina, and leaves the store alone", () => {
    const panels = [{ id: "p1", name: "QE 1", mounting: "flush", rows: 3, modulesPerRow: 12, zone: "" }];
    act(() => setDinPanels(panels));
    const host = mount(false);
    expect(host.querySelector<HTMLFieldSetElement>('[data-role="din-new-panel"]')!.disabled).toBe(true);
    const card = host.querySelector('[data-role="din-card"]')!;
    const controls = [...card.querySelectorAll<HTMLInputElement | HTMLSelectElement | HTMLButtonElement>(".din-card-head input, .din-card-head button, .din-card-settings select")];
    expect(controls.length).toBeGreaterThanOrEqual(5);
    expect(controls.filter((control) => !control.disabled)).toEqual([]);

    act(() => click(card));
    const remove = host.querySelector<HTMLButtonElement>('[data-role="din-delete-panel"]')!;
    expect(remove.disabled).toBe(true);
    act(() => {
      input(card.querySelector<HTMLInputElement>('[data-role="din-card-name"]')!, "Altro");
      click(remove);
      click(card.querySelector('[data-role="din-card-mounting"][data-value="surface"]')!);
    });
    expect(getDinPanels()).toBe(panels);
    expect(document.querySelector('[role="alertdialog"]')).toBeNull();
    expect(host.querySelector('[data-role="din-device-cell"][data-id="d1"]')).not.toBeNull();
  });

  it("lets an editor delete a panel after confirming: its devices are unplaced", async () => {
    act(() => setDinPanels([{ id: "p1", name: "QE 1", mounting: "flush", rows: 3, modulesPerRow: 12, zone: "" }]));
    const host = mount(true);
    act(() => click(host.querySelector('[data-role="din-card"]')!));
    expect(host.querySelector('[data-role="din-measures"] [data-measure="outerDepth"] td')!.textContent).toBe("45 mm");
    act(() => click(host.querySelector('[data-role="din-delete-panel"]')!));
    const dialog = document.querySelector('[role="alertdialog"]')!;
    expect(dialog.textContent).toContain('Eliminare il quadro "QE 1"?');
    await act(async () => click(dialog.querySelector('[data-choice="confirm"]')!));
    expect(getDinPanels()).toEqual([]);
    expect(host.querySelector('[data-role="din-device-entry"][data-device-id="d1"]')).not.toBeNull();
  });
});
