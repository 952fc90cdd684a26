// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CloudError } from "../../cloud/cloudError";
import type { Connection } from "../../model/records";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { ProposeChangeControl } from "./ProposeChangeControl";
import { ProposeRepatchControl } from "./ProposeRepatchControl";
import { repatchProposal, statusProposal } from "./proposals";

const cloud = vi.hoisted(() => ({ proposeChange: vi.fn() }));
vi.mock("../../cloud/changeProposals", () => cloud);
vi.mock("./useCloudProjectId", () => ({ useOpenCloudProjectId: () => "cloud-1" }));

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
    // A new device without a label is named by its id.
    const unlabelled = { ...labels, to: { deviceLabel: "", portLabel: "LAN 7" } };
    expect(repatchProposal(CABLE, { deviceId: "c", portId: "lan-7" }, unlabelled).summary).toBe('Cavo AV-01: destinazione "Switch B / LAN 1" → "c / LAN 7"');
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

  function openStatus() {
    const view = mount(<ProposeChangeControl connection={CABLE} />);
    expect(view.querySelector('[data-role="status-value"]')!.textContent).toBe("Da posare");
    click([...view.querySelectorAll("button")].find((button) => button.textContent === "Proponi modifica")!);
    const send = () => view.querySelector<HTMLButtonElement>('[data-role="propose-send"]');
    expect(send()!.disabled).toBe(true);
    choose(view.querySelector("select")!, "posato");
    expect(send()!.disabled).toBe(false);
    return { view, send };
  }

  it("sends a changed status for the cloud project, says so while sending, and closes on success", async () => {
    let answer: (value: { id: string }) => void = () => undefined;
    cloud.proposeChange.mockReset().mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const { view, send } = openStatus();
    click(send()!);
    expect(send()!.textContent).toBe("Invio…");
    expect(send()!.disabled).toBe(true);
    expect(cloud.proposeChange).toHaveBeenCalledWith({
      projectId: "cloud-1",
      category: "commissioning",
      targetId: "c1",
      summary: 'Cavo AV-01: stato posa "Da posare" → "Posato"',
      changes: { installStatus: { from: "da_posare", to: "posato" } },
    });
    await act(async () => answer({ id: "p-1" }));
    expect(send()).toBeNull();
    // Only proposed: the cable keeps its status.
    expect(view.querySelector('[data-role="status-value"]')!.textContent).toBe("Da posare");
  });

  it.each([
    ["its message", new CloudError("Non hai i permessi per questa operazione.", "rls"), "Non hai i permessi per questa operazione."],
    ["the failure text when it has none", new CloudError("", "not_found"), "Invio proposta non riuscito."],
  ])("keeps the picker open after a failed send, with %s", async (_, error, text) => {
    cloud.proposeChange.mockReset().mockRejectedValue(error);
    const { view, send } = openStatus();
    click(send()!);
    await settle();
    expect(view.querySelector('[data-role="propose-error"]')!.textContent).toBe(text);
    expect(send()!.textContent).toBe("Invia proposta");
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

  it("sends a new destination and closes the picker", async () => {
    cloud.proposeChange.mockReset().mockResolvedValue({ id: "p-2" });
    const view = mount(<ProposeRepatchControl connection={CABLE} />);
    click(view.querySelector('[data-role="propose-repatch"]')!);
    choose(view.querySelectorAll("select")[0]!, "b");
    choose(view.querySelectorAll("select")[1]!, "lan-5");
    click(view.querySelector('[data-role="propose-send"]')!);
    await settle();
    expect(cloud.proposeChange).toHaveBeenCalledWith(
      expect.objectContaining({ projectId: "cloud-1", category: "connections", targetId: "c1", changes: { end: "to", deviceId: { from: "b", to: "b" }, portId: { from: "lan-1", to: "lan-5" }, signalType: "lan" } }),
    );
    expect(view.querySelector('[data-role="propose-repatch-form"]')).toBeNull();
  });
});
