import { describe, expect, it, vi } from "vitest";
import type { Connection, Device } from "../../model/records";
import { commissioningReport } from "../../utils/commissioning/report";
import { newTestDocument, readBack, strings } from "../testing/readBack";
import { drawCommissioningReportPage } from "./commissioningReport";

vi.setConfig({ testTimeout: 30_000 });

const device = (n: number, fields: Partial<Device> = {}): Device => ({ id: `d${n}`, typeId: "t", label: `Dispositivo ${n}`, x: 0, y: 0, ...fields });
const cable = (id: string, fields: Partial<Connection>): Connection => ({ id, fromDeviceId: "d1", fromPortId: "p", toDeviceId: "d2", toPortId: "p", type: "lan", code: id, ...fields });

// 40 devices: two pages of 36 and 4. The first in a zone and passed, the second without a zone or status.
const devices = Array.from({ length: 40 }, (_, i) => device(i + 1, i === 0 ? { zoneId: "z-sala", commissioningStatus: "passed" } : {}));
const connections = [
  cable("C-1", { installStatus: "posato", terminationStatus: "terminato", testStatus: "pass" }),
  cable("C-2", { installStatus: "da_posare" }),
  cable("C-3", { installStatus: "posato", testStatus: "fail" }),
];
const report = commissioningReport({
  devices,
  connections,
  zones: [{ id: "z-sala", name: "Sala", floor: "Piano terra" }],
  physicalCableTypes: [],
  categoryOf: (d) => (d.id === "d1" ? "Video" : ""),
});

describe("commissioning report", () => {
  it("cuts the devices into pages of 36, with the zone name, the status label and — for empty cells", () => {
    expect(report.pages.map((page) => page.length)).toEqual([36, 4]);
    expect(report.pages[0]!.slice(0, 2)).toEqual([
      ["Dispositivo 1", "Video", "Sala", "Superato"],
      ["Dispositivo 2", "—", "—", "—"],
    ]);
    expect(report.summary).toBe("40 dispositivi · 3 cavi");
    expect(report.chipRows).toEqual([
      { label: "Stato posa", chips: ["Da posare 1", "Posato 2", "Misto 0", "Totale 3", "Installati 2/3"] },
      { label: "Terminazione", chips: [expect.stringMatching(/ 1$/), "Totale 3"] },
      { label: "Test", chips: ["PASS 1", "FAIL 1", "Totale 3"] },
    ]);
    expect(commissioningReport({ devices: [], connections: [], zones: [], physicalCableTypes: [], categoryOf: () => "" }).pages).toEqual([[]]);
  });

  it("prints the counts on the first page only and every device as vector text", async () => {
    const doc = newTestDocument();
    const header = { subtitle: "Teatro — Comune", organizationLogo: null, clientLogo: null };
    drawCommissioningReportPage(doc, report, 0, header, { current: 1, total: 2 });
    doc.addPage("a3", "landscape");
    drawCommissioningReportPage(doc, report, 1, header, { current: 2, total: 2 });
    const [first, second] = (await readBack(doc.output("arraybuffer"))).map(strings);
    expect(first).toEqual(expect.arrayContaining(["Commissioning", "Teatro — Comune", "Foglio 1 di 2", "40 dispositivi · 3 cavi", "Stato posa", "Dispositivo", "Stato commissioning", "Dispositivo 36", "Superato"]));
    expect(first!.join("\n")).toContain("Installati 2/3");
    expect(first).not.toContain("Dispositivo 37");
    expect(second).toEqual(expect.arrayContaining(["Commissioning", "Foglio 2 di 2", "Dispositivo 37", "Dispositivo 40"]));
    expect(second).not.toContain("Stato posa");
    // No cable list: codes never appear.
    expect([...first!, ...second!].some((text) => text.includes("C-1"))).toBe(false);
  });
});
