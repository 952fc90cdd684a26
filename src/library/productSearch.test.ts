import { describe, expect, it } from "vitest";
import type { DeviceType } from "../model/records";
import { productText, searchProducts } from "./productSearch";

const type = (id: string, fields: Partial<DeviceType> = {}): DeviceType => ({ id, name: id, ports: [], ...fields });

describe("product search", () => {
  const many = Array.from({ length: 31 }, (_, i) => type(`cam-${i}`, { manufacturer: "Acme" }));

  it.each<[string, readonly DeviceType[], string, string, number]>([
    ["one character", many, "a", "Scrivi almeno 2 caratteri per cercare.", 0],
    ["31 matches", many, "acme", "Mostrati i primi 30 risultati: restringi la ricerca.", 30],
    ["none", many, "zz", "Nessun prodotto trovato.", 0],
  ])("%s", (_name, candidates, typed, message, shown) => {
    const result = searchProducts(candidates, typed);
    expect(result.message).toBe(message);
    expect(result.products).toHaveLength(shown);
  });

  it("matches name, maker, model or part number, leaving out kits and unresolved types", () => {
    const candidates = [
      type("a", { name: "Telecamera", partNumber: "TC-100" }),
      type("b", { model: "TC-100 mini" }),
      type("kit", { partNumber: "TC-100", compositeComponents: [{ role: "A", deviceTypeId: "a" }, { role: "B", deviceTypeId: "b" }] }),
      type("gone", { partNumber: "TC-100", unresolved: true }),
    ];
    expect(searchProducts(candidates, " tc-100 ")).toMatchObject({ kind: "found", message: null, products: [{ id: "a" }, { id: "b" }] });
  });

  it.each<[Partial<DeviceType>, string]>([
    [{ manufacturer: "Acme", model: "X1", partNumber: "P-1" }, "Acme · X1 · P-1"],
    [{ model: "X1" }, "X1"],
    [{ name: "Solo nome" }, "Solo nome"],
    [{ name: "Nome", partNumber: "P-2" }, "Nome · P-2"],
  ])("reads %o as %s", (fields, text) => {
    expect(productText(type("t", fields))).toBe(text);
  });
});
