import ExcelJS from "exceljs";
import { describe, expect, it } from "vitest";
import { isBrovilaneOrganization, readOfferWorkbook, readPriceList } from "./organizationImporters";
import { loadWorkbook } from "./standardExcelImport";

async function workbookOf(sheets: Record<string, unknown[][]>) {
  const workbook = new ExcelJS.Workbook();
  for (const [name, rows] of Object.entries(sheets)) {
    const sheet = workbook.addWorksheet(name);
    for (const row of rows) sheet.addRow(row);
  }
  return loadWorkbook(new Uint8Array((await workbook.xlsx.writeBuffer())));
}

const offerRow = (code: string, deck: string, room: string, item: string, description: string, brand = "") => [code, deck, room, "", "", "", item, description, brand];

describe("the offer workbook", () => {
  it("ignores rows before the first zone and puts coded rows in the last zone started", async () => {
    const workbook = await workbookOf({
      "Dettaglio aree": [
        ["Offerta"],
        ["Codice", "Deck"],
        offerRow("EARLY-1", "", "", "I0", "before any zone"),
        offerRow("", "Deck 3", "R301", "", "Cabina 301"),
        offerRow("TV-1", "", "", "I1", "TV", "Sony"),
        offerRow("", "", "", "", ""),
        offerRow("", "Deck 4", "R401", "", "Cabina 401"),
        offerRow("SP-1", "", "", "I2", "Speaker"),
      ],
    });
    const parsed = readOfferWorkbook(workbook);
    expect(parsed.zones).toEqual([
      { name: "Cabina 301", floor: "Deck 3", code: "R301" },
      { name: "Cabina 401", floor: "Deck 4", code: "R401" },
    ]);
    expect(parsed.items).toEqual([
      { code: "TV-1", zone: "Cabina 301", floor: "Deck 3", uniqueCode: "I1", description: "TV", brand: "Sony" },
      { code: "SP-1", zone: "Cabina 401", floor: "Deck 4", uniqueCode: "I2", description: "Speaker", brand: "" },
    ]);
    await expect(workbookOf({ Altro: [["x"]] }).then(readOfferWorkbook)).rejects.toThrow('Il file non contiene un foglio "Dettaglio aree".');
  });

  it("reads the price list by lower-case code, a later row winning; no sheet is an empty list", async () => {
    const row = (code: string, name: string) => {
      const cells: unknown[] = Array.from({ length: 22 }, () => "");
      cells[0] = code;
      cells[1] = name;
      cells[9] = "60x40";
      cells[21] = "12 W";
      return cells;
    };
    const prices = readPriceList(await workbookOf({ listino: [["CODICE"], row("AB-1", "Primo"), row("", "senza codice"), row("ab-1", "Secondo")] }));
    expect([...prices.keys()]).toEqual(["ab-1"]);
    expect(prices.get("ab-1")).toMatchObject({ nameIta: "Secondo", dimensioni: "60x40", consumo: "12 W" });
    expect(readPriceList(await workbookOf({ Altro: [["x"]] })).size).toBe(0);
  });
});

it.each([
  ["Brovilane Srl", true],
  ["BROV ILANE", true],
  ["Gruppo-Brovilane", true],
  ["Brovilanes", false],
  ["XBrovilane", false],
  ["Brovilaneà", false],
])("tells whether %s is the firm's organisation", (name, expected) => {
  expect(isBrovilaneOrganization(name)).toBe(expected);
});
