// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { ViewId } from "../goTo/views";
import { ProjectProvider } from "../provider/ProjectProvider";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import type { PrintRequests } from "./printRequests";
import { RackPrintPages } from "./RackPrintPages";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const devices = Array.from({ length: 41 }, (_, index) => ({ id: `d${index}`, typeId: "audio-mixer", label: `D${index}`, x: 0, y: 0, ...(index === 0 ? { rackId: "r1", rackPosition: 1 } : {}) }));

let root: Root | null = null;
let host: HTMLElement | null = null;

function mount(view: ViewId, requests: PrintRequests = {}) {
  hydrateCatalogStores({
    racks: [
      { id: "r1", name: "Rack A", totalU: 42, zone: "Regia" },
      { id: "r2", name: "Rack B", totalU: 12 },
    ],
  });
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  const render = (next: PrintRequests) =>
    act(() =>
      root!.render(
        <ProjectProvider initialProject={{ devices }}>
          <RackPrintPages requests={next} view={view} />
        </ProjectProvider>,
      ),
    );
  render(requests);
  return { render };
}

const sheetIds = () => [...host!.querySelectorAll(".print-only [data-sheet-id]")].map((sheet) => sheet.getAttribute("data-sheet-id"));
const print = (event: "beforeprint" | "afterprint") => act(() => void window.dispatchEvent(new Event(event)));

afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
  root = null;
  hydrateCatalogStores(null);
});

describe("the print-only rack and schedule pages", () => {
  it("mount the sheets of a rack print request's scope and go with the request", () => {
    const { render } = mount("overview", { rack: { format: "print", filename: "rack", scope: { kind: "rack", scope: { kind: "rack", id: "r2" } } } });
    expect(sheetIds()).toEqual(["R-001"]);
    expect(host!.querySelector("[data-rack-id]")?.getAttribute("data-rack-id")).toBe("r2");
    expect(host!.querySelector('[data-role="rack-sheet-footer"]')?.textContent).toMatch(/^R-001 · Foglio 1 di 1 · CAD Scala ≈ 1:\d+ · A3$/);
    // A PDF request prints through the job, not the page.
    render({ rack: { format: "pdf", filename: "rack.pdf", scope: { kind: "rack", scope: null } } });
    expect(host!.querySelector(".print-only")).toBeNull();
    render({ fullProject: { format: "print", filename: "progetto", scope: { kind: "fullProject" } } });
    expect(sheetIds()).toEqual(["R-001", "R-002"]);
    expect(host!.querySelector(".print-cover, .print-index, [data-role='rack-print-sheets'] > .print-rack-page")).not.toBeNull();
    render({});
    expect(host!.querySelector(".print-only")).toBeNull();
  });

  it.each([
    ["rack", ["R-001", "R-002"], 0],
    ["equipmentSchedule", [], 2],
    ["overview", [], 0],
  ] as const)("while the browser prints the %s view, show its pages until afterprint", (view, sheets, schedulePages) => {
    mount(view);
    expect(host!.querySelector(".print-only")).toBeNull();
    print("beforeprint");
    expect(sheetIds()).toEqual(sheets);
    const pages = [...host!.querySelectorAll(".schedule-print-table")];
    expect(pages.length).toBe(schedulePages);
    if (schedulePages > 0) {
      expect(pages.map((table) => table.querySelectorAll("tbody tr").length)).toEqual([40, 1]);
      expect(host!.textContent).toContain("41 voci · pag. 1/2");
    }
    print("afterprint");
    expect(host!.querySelector(".print-only")).toBeNull();
  });
});
