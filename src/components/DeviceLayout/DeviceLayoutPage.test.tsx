// @vitest-environment jsdom
// The page mounted over the stores: a DWG kept without its file (imported while the project was
// local) offers editors "☁ Salva nel cloud", the workspace's way out; a drawing renamed to nothing
// keeps the empty name; a project without zones has no zone filter.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createDrawingRecord } from "../../drawing/drawingRecord";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { ThemeProvider } from "../../providers/ThemeProvider";
import { getDrawings, setDrawings } from "../../stores/drawingsStore";
import { ConfirmProvider } from "../ConfirmProvider";
import { WorkspaceNavigationContext, type WorkspaceNavigation } from "../GoTo/navigationContext";
import { DeviceLayoutPage } from "./DeviceLayoutPage";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
window.matchMedia ??= ((query: string) => ({ matches: false, media: query, addEventListener: () => undefined, removeEventListener: () => undefined })) as unknown as typeof window.matchMedia;
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

const navigation = { revealIntent: null, clearRevealIntent: () => undefined } as unknown as WorkspaceNavigation;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = "";
  act(() => setDrawings([]));
});

function mount(canEdit: boolean, onRequestCloudSave: () => void): HTMLElement {
  act(() => setDrawings([{ ...createDrawingRecord({ sourceType: "dwg", width: 800, height: 600, name: "pianta.dwg" }), id: "dwg-1", sourceFileId: null, vectorEntities: [] }]));
  const host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root!.render(
      <ProjectProvider initialProject={{ devices: [] }} initialCanEdit={canEdit}>
        <ThemeProvider>
          <ConfirmProvider>
          <WorkspaceNavigationContext.Provider value={navigation}>
            <DeviceLayoutPage onRequestCloudSave={onRequestCloudSave} />
          </WorkspaceNavigationContext.Provider>
          </ConfirmProvider>
        </ThemeProvider>
      </ProjectProvider>,
    ),
  );
  act(() => host.querySelector<HTMLElement>('[data-testid="drawing-row"] .device-layout-drawing-name')!.click());
  return host;
}

const saveButton = (host: HTMLElement) => [...host.querySelectorAll<HTMLButtonElement>('[data-testid="plan-dwg-state"] button')].find((button) => button.textContent === "☁ Salva nel cloud");

describe("saving a local DWG drawing's project to the cloud", () => {
  it("hands the click to the workspace's way out", () => {
    const leave = vi.fn();
    const host = mount(true, leave);
    expect(host.querySelector('[data-testid="plan-dwg-state"]')?.textContent).toContain("Per convertire un file DWG, salva prima il progetto nel cloud.");
    act(() => saveButton(host)!.click());
    expect(leave).toHaveBeenCalledTimes(1);
  });

  it("offers a read-only opening the text without the button", () => {
    const host = mount(false, vi.fn());
    expect(host.querySelector('[data-testid="plan-dwg-state"]')).not.toBeNull();
    expect(saveButton(host)).toBeUndefined();
  });
});

describe("the drawing list and the device list", () => {
  it("stores an emptied name as it is, and shows no zone filter without zones", () => {
    const host = mount(true, vi.fn());
    expect(host.querySelector('[data-testid="zone-filter"]')).toBeNull();
    act(() => host.querySelector<HTMLButtonElement>('[data-testid="drawing-rename"]')!.click());
    const field = host.querySelector<HTMLInputElement>('[data-testid="drawing-rename-field"]')!;
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field, "");
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(getDrawings()[0]!.name).toBe("");
  });
});
