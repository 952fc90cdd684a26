// @vitest-environment jsdom
// The VLAN editor without the edit right: every field and button is disabled and nothing a user
// can still fire reaches the VLAN store (it checks no rights of its own, so a read-only delete
// would leave ports naming a deleted VLAN).
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { ConfirmProvider } from "../ConfirmProvider";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { getVlans, setVlans } from "../../stores/vlanStore";
import { VlanTypesPanel } from "./VlanTypesPanel";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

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
      <ProjectProvider initialProject={{ devices: [] }} initialCanEdit={canEdit}>
        <ConfirmProvider>
          <VlanTypesPanel canEdit={canEdit} />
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

describe("the VLAN editor", () => {
  it("is disabled without the edit right and changes no VLAN", () => {
    const vlans = [{ id: "v1", number: 1, name: "Default", color: "#64748b" }];
    act(() => setVlans(vlans));
    const host = mount(false);
    const controls = [...host.querySelectorAll<HTMLInputElement | HTMLButtonElement>("input, button")];
    expect(controls.length).toBeGreaterThanOrEqual(7);
    expect(controls.filter((control) => !control.disabled)).toEqual([]);
    act(() => {
      input(host.querySelector<HTMLInputElement>('[data-role="io-vlan"] input:not([type])')!, "Altro");
      host.querySelector('[data-role="io-vlan"] button')!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    });
    expect(getVlans()).toBe(vlans);
  });

  it("adds a VLAN numbered after the highest, named VLAN n when no name is given", () => {
    act(() => setVlans([{ id: "v1", number: 7, name: "Default", color: "#64748b" }]));
    const host = mount(true);
    act(() => input(host.querySelector<HTMLInputElement>('[data-role="io-vlan-name"]')!, "Ospiti"));
    act(() => {
      host.querySelector('[data-role="io-vlan-add-button"]')!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    });
    expect(getVlans().map((vlan) => [vlan.number, vlan.name, vlan.color])).toEqual([
      [7, "Default", "#64748b"],
      [8, "Ospiti", "#f97316"],
    ]);
    expect(getVlans()[1]!.id).toMatch(/^vlan-custom-[0-9a-z]+-\d+$/);
  });
});
