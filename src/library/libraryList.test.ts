import { describe, expect, it } from "vitest";
import type { DeviceType } from "../model/records";
import { libraryGroups, pageOfGroups, PAGE_SIZE } from "./libraryList";

const type = (id: string, name: string, category: string, extra: Partial<DeviceType> = {}): DeviceType => ({ id, name, category, ports: [], ...extra });

describe("the library list", () => {
  const many = Array.from({ length: 1668 }, (_, i) => type(`t${i}`, `Tipo ${i}`, i % 2 ? "av" : "networking"));

  it("shows 120 types at first and counts the rest for 'Mostra altri'", () => {
    const page = pageOfGroups(libraryGroups(many, { search: "", category: "", manufacturer: "" }), PAGE_SIZE);
    expect(page.groups.reduce((sum, group) => sum + group.types.length, 0)).toBe(120);
    expect(page.hidden).toBe(1548);
  });

  it("searches name, part number, manufacturer and model regardless of case, and keeps only non-empty groups", () => {
    const types = [type("a", "Attuatore", "home-automation", { model: "ZN1AC-UP30", manufacturer: "Zennio" }), type("b", "Switch", "networking")];
    const groups = libraryGroups(types, { search: " zn1ac ", category: "", manufacturer: "" });
    expect(groups.map((group) => group.types.map((t) => t.id))).toEqual([["a"]]);
    expect(libraryGroups(types, { search: "", category: "", manufacturer: "Zennio" }).flatMap((g) => g.types.map((t) => t.id))).toEqual(["a"]);
  });

  it("orders each group by name in natural order, then id, and keeps that order through a search", () => {
    const types = [type("c", "Tipo 10", "av"), type("b", "tipo 2", "av"), type("a", "Tipo 2", "av"), type("d", "Tipo 1", "networking")];
    const ids = (search: string) => libraryGroups(types, { search, category: "", manufacturer: "" }).map((group) => group.types.map((t) => t.id));
    expect(ids("")).toEqual([["a", "b", "c"], ["d"]]);
    expect(ids("tipo 1")).toEqual([["c"], ["d"]]);
    // Another list (the library changed) is read afresh.
    expect(libraryGroups([...types, type("e", "Tipo 3", "av")], { search: "tipo 3", category: "", manufacturer: "" }).flatMap((group) => group.types.map((t) => t.id))).toEqual(["e"]);
  });
});
