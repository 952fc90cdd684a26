// @vitest-environment jsdom
// The I/O mapping's print-only pages: the view's own page of the selected switch in what it shows
// (left out while the frame prints a request of its own), the frame's pages of a front-panel or
// whole-project print request, and the choices the view publishes for the export menu.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { ConfirmProvider } from "../components/ConfirmProvider";
import { FrontPanelPage } from "../components/FrontPanel/FrontPanelPage";
import { viewExportScope } from "../exports/viewExportScope";
import { ProjectProvider } from "../provider/ProjectProvider";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { FrontPanelPrintPages } from "./FrontPanelPrintPages";
import type { PrintRequests } from "./printRequests";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const device = (id: string, typeId: string, label: string) => ({ id, typeId, label, x: 0, y: 0 });
const PROJECT = {
  devices: [device("sw", "switch-24p", "Switch A"), device("sw2", "switch-24p", "Switch B"), device("cam", "ptz-camera", "Telecamera")],
  connections: [{ id: "c1", fromDeviceId: "sw", fromPortId: "lan-1", toDeviceId: "cam", toPortId: "lan", type: "lan", code: "C1", manualPoints: null, layoutRoute: null, locked: false }],
};

let root: Root | null = null;
let host: HTMLElement | null = null;

function mount(suppressOwnPrint: boolean, requests: PrintRequests = {}) {
  hydrateCatalogStores({});
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root!.render(
      <ProjectProvider initialProject={PROJECT}>
        <ConfirmProvider>
          <FrontPanelPage suppressOwnPrint={suppressOwnPrint} />
          <FrontPanelPrintPages requests={requests} />
        </ConfirmProvider>
      </ProjectProvider>,
    ),
  );
}

const printed = () => [...document.querySelectorAll('.print-only [data-role="io-print-panel"]')].map((panel) => panel.getAttribute("data-device-id"));
const jackTexts = (portId: string) => [...document.querySelectorAll(`.print-only [data-role="io-print-jack"][data-port-id="${portId}"] text`)].map((text) => text.textContent);
const print = (event: "beforeprint" | "afterprint") => act(() => void window.dispatchEvent(new Event(event)));
const click = (selector: string) => act(() => host!.querySelector<HTMLElement>(selector)!.click());
const choose = (selector: string, value: string) =>
  act(() => {
    const select = host!.querySelector<HTMLSelectElement>(selector)!;
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });

afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
  root = null;
  hydrateCatalogStores(null);
});

describe("the I/O mapping's print-only pages", () => {
  it("print the selected switch as the view shows it, and publish those choices until the view goes", () => {
    mount(false);
    expect(viewExportScope("frontPanel")).toEqual({ subView: "vlan", portLabelMode: "name", selectedDeviceId: "sw" });
    click('[data-subview="panel"]');
    choose('[data-role="io-label-mode"]', "cable");
    click('[data-role="io-switch-card"][data-device-id="sw2"]');
    expect(viewExportScope("frontPanel")).toEqual({ subView: "panel", portLabelMode: "cable", selectedDeviceId: "sw2" });
    expect(printed()).toEqual([]);
    click('[data-role="io-switch-card"][data-device-id="sw"]');
    print("beforeprint");
    expect(printed()).toEqual(["sw"]);
    // Real text, the cable code in the cable label mode; the connector's icon in the box.
    expect(jackTexts("lan-1")).toEqual(["C1", "1"]);
    expect(document.querySelector('.print-only [data-role="io-print-jack"][data-port-id="lan-1"] g')).not.toBeNull();
    print("afterprint");
    expect(printed()).toEqual([]);
    act(() => root!.unmount());
    root = null;
    expect(viewExportScope("frontPanel")).toBeNull();
  });

  // `suppressOwnPrint` is what the workspace passes while the frame prints a request of its own.
  it.each([
    ["a front-panel print request", { frontPanel: { format: "print", filename: "x", scope: { kind: "frontPanel", scope: { kind: "all" }, subView: "panel", portLabelMode: "code" } } }, true, ["sw", "sw2"], "ZNT-AV-0757"],
    ["a whole-project print", { fullProject: { format: "print", filename: "x", scope: { kind: "fullProject", subView: "vlan", portLabelMode: "name" } } }, true, ["sw", "sw2"], "Telecamera"],
    ["a PDF request, which prints nothing itself", { frontPanel: { format: "pdf", filename: "x.pdf", scope: { kind: "frontPanel", scope: { kind: "all" } } } }, false, ["sw"], "Telecamera"],
  ] as const)("print the frame's pages in the request's choices for %s", (_, requests, suppressOwnPrint, pages, peer) => {
    mount(suppressOwnPrint, requests);
    print("beforeprint");
    expect(printed()).toEqual(pages);
    expect(jackTexts("lan-1")[0]).toBe(peer);
    expect(document.querySelectorAll('[data-role="io-print-sheets"]')).toHaveLength(1);
  });
});
