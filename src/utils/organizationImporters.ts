// Workbooks of a particular customer firm: its offer ("Dettaglio aree", zones and their devices)
// and its price list ("listino"), which completes the product codes a library does not have yet.
// Offered only to organisations of that firm.
import type { Workbook } from "exceljs";
import { eachRow, requireSheet, type ParsedItem, type ParsedWorkbook, type ParsedZone, type PriceListRow } from "./standardExcelImport";

export const OFFER_FORMAT = "brovilane";
export const OFFER_SHEET_NAME = "Dettaglio aree";
export const PRICE_LIST_SHEET_NAME = "listino";

export const OFFER_COLUMNS = { CODE: 1, DECK: 2, ROOM: 3, ITEM_ID: 7, DESC: 8, BRAND: 9 } as const;
export const PRICE_LIST_COLUMNS = { CODICE: 1, NOME_ITA: 2, DESCR_ITA: 4, CATEGORIA: 6, DIMENSIONI: 10, BRAND: 17, BTU: 21, CONSUMO: 22 } as const;

/** The firm's word on its own: any case, a space allowed inside it, no letter joined on either side. */
const FIRM_NAME = /(?<!\p{L})brov\s*ilane(?!\p{L})/iu;

export function isBrovilaneOrganization(name: string | null | undefined): boolean {
  return typeof name === "string" && FIRM_NAME.test(name);
}

/** Zones and devices of the offer: a code-less row with a description starts a zone, coded rows are its devices. */
export function readOfferWorkbook(workbook: Workbook): ParsedWorkbook {
  const sheet = requireSheet(workbook, OFFER_SHEET_NAME);
  const zones: ParsedZone[] = [];
  const items: ParsedItem[] = [];
  const C = OFFER_COLUMNS;
  let current: ParsedZone | null = null;
  eachRow(sheet, 3, (text) => {
    const code = text(C.CODE);
    const description = text(C.DESC);
    if (code === "") {
      if (description === "") return;
      current = { name: description, floor: text(C.DECK), code: text(C.ROOM) };
      zones.push(current);
      return;
    }
    // Rows before the first zone belong nowhere.
    if (!current) return;
    const zone: ParsedZone = current;
    items.push({ code, zone: zone.name, floor: zone.floor, uniqueCode: text(C.ITEM_ID), description, brand: text(C.BRAND) });
  });
  return { sheetName: OFFER_SHEET_NAME, zones, items };
}

/** The price list by lower-case code (a later row wins); empty without the sheet. */
export function readPriceList(workbook: Workbook): Map<string, PriceListRow> {
  const prices = new Map<string, PriceListRow>();
  const sheet = workbook.getWorksheet(PRICE_LIST_SHEET_NAME);
  if (!sheet) return prices;
  const C = PRICE_LIST_COLUMNS;
  eachRow(sheet, 2, (text) => {
    const code = text(C.CODICE);
    if (code === "") return;
    prices.set(code.toLowerCase(), {
      nameIta: text(C.NOME_ITA),
      descrizioneIta: text(C.DESCR_ITA),
      categoria: text(C.CATEGORIA),
      dimensioni: text(C.DIMENSIONI),
      brand: text(C.BRAND),
      btu: text(C.BTU),
      consumo: text(C.CONSUMO),
    });
  });
  return prices;
}
