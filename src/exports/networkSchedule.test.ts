import ExcelJS from "exceljs";
import { describe, expect, it } from "vitest";
import type { NetworkRow } from "../utils/networkSchedule";
import { readCsv } from "./csv.fixture";
import { networkScheduleCsv, networkScheduleXlsxBytes } from "./networkSchedule";

const HEADERS = ["Dispositivo", "Codice", "Zona", "Interfaccia", "Ruolo", "Porta", "MAC", "Hostname", "Modo", "IPv4", "IP rilevato", "Subnet", "CIDR", "VLAN", "Switch / remoto", "Porta switch"];

const row = (key: string, fields: Partial<NetworkRow>): NetworkRow => ({
  key,
  deviceId: key,
  device: key,
  code: "",
  zone: "",
  iface: { id: key },
  name: "eth0",
  role: "",
  port: "",
  mac: "",
  hostname: "",
  mode: "static",
  modeLabel: "Statico",
  ipv4: "",
  ipSort: Infinity,
  observedIp: "",
  subnetId: null,
  subnet: "",
  cidr: "",
  vlanId: null,
  vlan: "",
  switchId: null,
  switch: "",
  switchPort: "",
  link: "",
  problems: [],
  ...fields,
});

// Two cameras on "Video" out of address order, one without a subnet, a switch with no interface.
const ROWS = [
  row("Cam 10", { ipv4: "10.0.0.10", ipSort: 10, subnet: "Video", cidr: "10.0.0.0/24", hostname: 'cam;"10"' }),
  row("Switch", { iface: null, mode: "none", modeLabel: "Nessuna interfaccia" }),
  row("Cam 9", { ipv4: "10.0.0.9", ipSort: 9, subnet: "Video", cidr: "10.0.0.0/24" }),
  row("Encoder", { mode: "dhcp", modeLabel: "DHCP", observedIp: "=1+1" }),
];

describe("network schedule CSV", () => {
  it("writes the headers, the groups between dashes and the interface rows by address", () => {
    const lines = readCsv(networkScheduleCsv(ROWS, "subnet"));
    expect(lines[0]).toEqual(HEADERS);
    expect(lines.slice(1).map((line) => (line.length === 1 ? line[0] : `${line[0]} ${line[9]} ${line[7]}`))).toEqual([
      "— Video —",
      "Cam 9 10.0.0.9 ",
      'Cam 10 10.0.0.10 cam;"10"',
      "— (nessuno) —",
      "Encoder  ",
    ]);
    // A formula typed as an observed address stays text.
    expect(lines[5]![10]).toBe("'=1+1");
  });

  it("is the header line alone without interfaces, and has no group lines ungrouped", () => {
    expect(networkScheduleCsv([ROWS[1]!], "subnet")).toBe(`\uFEFF${HEADERS.join(";")}\r\n`);
    expect(readCsv(networkScheduleCsv(ROWS, "none")).map((line) => line[0])).toEqual(["Dispositivo", "Cam 9", "Cam 10", "Encoder"]);
  });
});

describe("network schedule workbook", () => {
  it("reads back with its title, headers, group rows, frozen rows and widths", async () => {
    const workbook = new ExcelJS.Workbook();
    await workbook.xlsx.load(await networkScheduleXlsxBytes(ROWS, "subnet", "Teatro"));
    const sheet = workbook.getWorksheet("Network Schedule")!;
    expect(sheet.getCell("A1").value).toBe("Network Schedule — Teatro");
    expect(sheet.getCell("A1").font).toMatchObject({ bold: true, size: 14 });
    expect(sheet.getRow(2).cellCount).toBe(0);
    expect((sheet.getRow(3).values as unknown[]).slice(1)).toEqual(HEADERS);
    expect(sheet.getCell("A3").font).toMatchObject({ bold: true, color: { argb: "FFFFFFFF" } });
    expect(sheet.getCell("A3").fill).toMatchObject({ fgColor: { argb: "FF1D4ED8" } });
    const firstCells = [4, 5, 6, 7, 8].map((n) => sheet.getCell(n, 1).value);
    expect(firstCells).toEqual(["Video", "Cam 9", "Cam 10", "(nessuno)", "Encoder"]);
    expect(sheet.getCell("A4").fill).toMatchObject({ fgColor: { argb: "FFCBD5E1" } });
    expect(sheet.getCell("J5").value).toBe("10.0.0.9");
    expect(sheet.views[0]).toMatchObject({ state: "frozen", ySplit: 3 });
    expect(sheet.columns.map((column) => column.width)).toEqual([22, 14, 16, 16, 14, 10, 19, 18, 12, 15, 15, 18, 18, 16, 18, 10]);
  });
});
