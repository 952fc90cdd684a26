// @vitest-environment jsdom
// The commissioning view's browser print: the frame's print request mounts the report's print-only
// sheets, the browser's print runs over them, and they go once the print dialog closed.
import { act, useEffect, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ViewId } from "../goTo/views";
import { ProjectProvider } from "../provider/ProjectProvider";
import { CommissioningPrintPages } from "./CommissioningPrintPages";
import { PRINT_DELAY_MS, type PrintRequest, type PrintRequests } from "./printRequests";
import { PrintRequestRunner } from "./printRunner";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// 37 devices (two sheets: 36 and 1) and a cable whose code must not be printed.
const PROJECT = {
  titleBlock: { projectName: "Centro congressi", client: "Comune" },
  devices: Array.from({ length: 37 }, (_, i) => ({ id: `d${i + 1}`, typeId: "audio-mixer", label: `Mixer ${i + 1}`, x: 0, y: 0 })),
  connections: [{ id: "c1", fromDeviceId: "d1", fromPortId: "p", toDeviceId: "d2", toPortId: "p", type: "lan", code: "CAVO-SEGRETO", installStatus: "posato" }],
};

// The frame's part of it, as App wires it: one pending request per slot, its runner, the sheets.
let ask: (request: PrintRequest | null) => void = () => undefined;
function Frame({ view }: { view: ViewId }) {
  const [requests, setRequests] = useState<PrintRequests>({});
  useEffect(() => {
    ask = (request) => setRequests((was) => ({ ...was, commissioning: request ?? undefined }));
  }, []);
  const request = requests.commissioning;
  return (
    <ProjectProvider initialProject={PROJECT}>
      <CommissioningPrintPages requests={requests} view={view} />
      {request && <PrintRequestRunner slot="commissioning" request={request} onDone={() => ask(null)} />}
    </ProjectProvider>
  );
}

let root: Root | null = null;
const sheets = () => [...document.querySelectorAll('.print-only[data-role="commissioning-print-pages"] [data-role="commissioning-report-sheet"]')];
const mount = (view: ViewId) => {
  root = createRoot(document.body.appendChild(document.createElement("div")));
  act(() => root!.render(<Frame view={view} />));
};

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = "";
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the commissioning report's browser print", () => {
  it("mounts the sheets for the print request, prints over them, and drops them after the print", () => {
    const print = vi.spyOn(window, "print").mockImplementation(() => {
      // The browser prints what is rendered when it is called.
      expect(sheets()).toHaveLength(2);
    });
    mount("commissioning");
    expect(sheets()).toEqual([]);

    act(() => ask({ format: "print", filename: "Centro congressi.pdf", scope: { kind: "commissioning" } }));
    const [first, second] = sheets();
    expect(first!.textContent).toContain("Commissioning");
    expect(first!.textContent).toContain("Centro congressi — Comune");
    expect(first!.textContent).toContain("37 dispositivi · 1 cavo");
    expect(first!.textContent).toContain("Installati 1/1");
    expect(first!.querySelectorAll("tbody tr")).toHaveLength(36);
    expect([...first!.querySelectorAll("th")].map((cell) => cell.textContent)).toEqual(["Dispositivo", "Categoria", "Zona", "Stato commissioning"]);
    expect(first!.textContent).toContain("Foglio 1 di 2");
    // Counts only on the first sheet, never the cable list.
    expect(second!.textContent).not.toContain("Stato posa");
    expect(second!.querySelectorAll("tbody tr")).toHaveLength(1);
    expect(document.body.textContent).not.toContain("CAVO-SEGRETO");

    expect(print).not.toHaveBeenCalled();
    act(() => {
      vi.advanceTimersByTime(PRINT_DELAY_MS);
    });
    expect(print).toHaveBeenCalledTimes(1);
    // Still there while the dialog is open.
    expect(sheets()).toHaveLength(2);
    act(() => {
      window.dispatchEvent(new Event("afterprint"));
    });
    expect(sheets()).toEqual([]);
  });

  it.each([
    ["a PDF request", "commissioning", { format: "pdf" }, 0],
    ["the browser's own print of the commissioning view", "commissioning", null, 2],
    ["the browser's own print of another view", "schematic", null, 0],
  ] as const)("shows the sheets for %s only as asked", (_, view, request, expected) => {
    vi.spyOn(window, "print").mockImplementation(() => undefined);
    mount(view);
    if (request) act(() => ask({ ...request, filename: "x.pdf", scope: { kind: "commissioning" } }));
    else
      act(() => {
        window.dispatchEvent(new Event("beforeprint"));
      });
    expect(sheets()).toHaveLength(expected);
    act(() => {
      window.dispatchEvent(new Event("afterprint"));
    });
    expect(sheets()).toEqual([]);
  });
});
