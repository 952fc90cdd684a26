// @vitest-environment jsdom
// The cable schedule's browser print: the print request's rows and columns as print-only sheets,
// a cover and an index in front of two table sheets, gone once the print dialog closed.
import { act, useEffect, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cableListScope } from "../components/CableList/PrintCableSchedule";
import { ProjectProvider } from "../provider/ProjectProvider";
import { CableListPrintPages } from "./CableListPrintPages";
import { PRINT_DELAY_MS, type PrintRequest, type PrintRequests } from "./printRequests";
import { PrintRequestRunner } from "./printRunner";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const CABLES = Array.from({ length: 50 }, (_, i) => ({ id: `c${i + 1}`, code: `AV-${i + 1}`, type: "lan", fromDeviceId: "a", fromPortId: "lan-1", toDeviceId: "b", toPortId: "lan-1", lengthMeters: 2.5 }));
const PROJECT = {
  titleBlock: { projectName: "Centro congressi", client: "Comune" },
  devices: [
    { id: "a", typeId: "switch-24p", label: "Switch A", zone: "Regia", x: 0, y: 0 },
    { id: "b", typeId: "switch-24p", label: "Switch B", zone: "Sala", x: 400, y: 0 },
  ],
  connections: CABLES,
};

let ask: (request: PrintRequest | null) => void = () => undefined;
function Frame() {
  const [requests, setRequests] = useState<PrintRequests>({});
  useEffect(() => {
    ask = (request) => setRequests((was) => ({ ...was, cableList: request ?? undefined }));
  }, []);
  const request = requests.cableList;
  return (
    <ProjectProvider initialProject={PROJECT}>
      <CableListPrintPages requests={requests} />
      {request && <PrintRequestRunner slot="cableList" request={request} onDone={() => ask(null)} />}
    </ProjectProvider>
  );
}

let root: Root | null = null;
const pages = () => document.querySelector('.print-only[data-role="cable-list-print-pages"]');
const sheets = () => [...document.querySelectorAll('[data-role="cable-print-sheet"]')];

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

describe("the cable schedule's browser print", () => {
  it("prints the asked rows and columns after a cover and an index, and drops them after the print", () => {
    const print = vi.spyOn(window, "print").mockImplementation(() => undefined);
    root = createRoot(document.body.appendChild(document.createElement("div")));
    act(() => root!.render(<Frame />));
    const scope = cableListScope({ documentType: "Listato", rowIds: CABLES.map((cable) => cable.id), columnKeys: ["code", "lengthMeters"], groupBy: "none", sortKey: "codeNumber", sortDir: "asc", rules: [] });
    act(() => ask({ format: "print", filename: "listato.pdf", scope }));

    const [first, second] = sheets();
    expect(pages()!.children).toHaveLength(4);
    expect([...first!.querySelectorAll("th")].map((cell) => cell.textContent)).toEqual(["Codice", "Lunghezza (m)"]);
    expect(first!.textContent).toContain("Centro congressi — Comune");
    expect(first!.textContent).toContain("50 cavi · 2 campi · pag. 3/4");
    expect(first!.querySelectorAll("tbody tr")).toHaveLength(48);
    expect(second!.querySelectorAll("tbody tr")).toHaveLength(2);
    expect(second!.textContent).not.toContain("50 cavi");
    expect(second!.textContent).toContain("Foglio 4 di 4");

    act(() => {
      vi.advanceTimersByTime(PRINT_DELAY_MS);
    });
    expect(print).toHaveBeenCalledTimes(1);
    act(() => {
      window.dispatchEvent(new Event("afterprint"));
    });
    expect(pages()).toBeNull();
  });
});
