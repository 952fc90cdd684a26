// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { Connection } from "../../model/records";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { ProposeChangeControl } from "./ProposeChangeControl";
import { ProposeRepatchControl } from "./ProposeRepatchControl";
import { repatchProposal, statusProposal } from "./proposals";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const CABLE: Connection = { id: "c1", code: "AV-01", type: "lan", fromDeviceId: "a", fromPortId: "lan-1", toDeviceId: "b", toPortId: "lan-1", installStatus: "da_posare" };

describe("proposal summaries and changes", () => {
  it("states a status change with the untranslated labels", () => {
    expect(statusProposal(CABLE, "posato")).toEqual({
      category: "commissioning",
      targetId: "c1",
      summary: 'Cavo AV-01: stato posa "Da posare" → "Posato"',
      changes: { installStatus: { from: "da_posare", to: "posato" } },
    });
    expect(statusProposal({ ...CABLE, code: " ", installStatus: undefined }, "posato").summary).toBe('Cavo (senza codice): stato posa "Non specificato" → "Posato"');
  });

  it("states a new destination end with device and port names", () => {
    const labels = { from: { deviceLabel: "Switch B", portLabel: "LAN 1" }, to: { deviceLabel: "Switch C", portLabel: "LAN 7" } };
    expect(repatchProposal(CABLE, { deviceId: "c", portId: "lan-7" }, labels)).toEqual({
      category: "connections",
      targetId: "c1",
      summary: 'Cavo AV-01: destinazione "Switch B / LAN 1" → "Switch C / LAN 7"',
      changes: { end: "to", deviceId: { from: "b", to: "c" }, portId: { from: "lan-1", to: "lan-7" }, signalType: "lan" },
    });
  });
});

describe("the propose controls", () => {
  let root: Root | null = null;
  let host: HTMLElement | null = null;
  afterEach(() => {
    act(() => root?.unmount());
    host?.remove();
  });

  const PROJECT = {
    devices: [
      { id: "a", typeId: "switch-24p", label: "Switch A", x: 0, y: 0 },
      { id: "b", typeId: "switch-24p", label: "Switch B", x: 400, y: 0 },
    ],
    connections: [CABLE, { id: "c2", code: "AV-02", type: "lan", fromDeviceId: "a", fromPortId: "lan-2", toDeviceId: "b", toPortId: "lan-2" }],
  };

  function mount(children: React.ReactNode) {
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    act(() => root!.render(<ProjectProvider initialProject={structuredClone(PROJECT)}>{children}</ProjectProvider>));
    return host;
  }
  const click = (element: Element) => {
    act(() => {
      element.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    });
  };
  const choose = (select: HTMLSelectElement, value: string) => {
    act(() => {
      select.value = value;
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
  };
  const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

  it("sends a status only once changed, and says proposals cannot be sent yet", async () => {
    const view = mount(<ProposeChangeControl connection={CABLE} />);
    expect(view.querySelector('[data-role="status-value"]')!.textContent).toBe("Da posare");
    click([...view.querySelectorAll("button")].find((button) => button.textContent === "Proponi modifica")!);
    const send = () => view.querySelector<HTMLButtonElement>('[data-role="propose-send"]')!;
    expect(send().disabled).toBe(true);
    choose(view.querySelector("select")!, "posato");
    expect(send().disabled).toBe(false);
    click(send());
    await settle();
    expect(view.querySelector('[data-role="propose-error"]')!.textContent).toBe('Le proposte di modifica non sono ancora disponibili: la proposta "Cavo AV-01: stato posa "Da posare" → "Posato"" non è stata inviata.');
    // Nothing was changed.
    expect(view.querySelector('[data-role="status-value"]')!.textContent).toBe("Da posare");
  });

  it("offers every device but the source, and its compatible free ports with the current one", () => {
    const view = mount(<ProposeRepatchControl connection={CABLE} />);
    click(view.querySelector('[data-role="propose-repatch"]')!);
    const [devices] = view.querySelectorAll("select");
    expect([...devices!.querySelectorAll("option")].map((option) => option.value)).toEqual(["", "b"]);
    choose(devices!, "b");
    const ports = [...view.querySelectorAll("select")[1]!.querySelectorAll("option")].map((option) => option.value);
    expect(ports).toContain("lan-1");
    expect(ports).not.toContain("lan-2");
    expect(view.querySelector<HTMLButtonElement>('[data-role="propose-send"]')!.disabled).toBe(true);
  });
});
