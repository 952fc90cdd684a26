import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ScopedLibraryWrites } from "../library/typeHistory";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { installBrowserProjectStore, installMemoryProjectStore, listProjects, loadProjectBundle } from "../storage/projectStore";
import { buildImportPlan, type ParsedWorkbook } from "../utils/standardExcelImport";
import type { CarryOverServices } from "./carryOver";
import { createImportedProject } from "./excelProjectImport";

beforeEach(() => {
  installMemoryProjectStore();
  setLocalDataOwner("u-1");
});
afterEach(() => {
  setLocalDataOwner(null);
  installBrowserProjectStore();
});

const parsed: ParsedWorkbook = {
  sheetName: "Dettaglio aree",
  zones: [{ name: "Sala", floor: "Deck 1", code: "S" }],
  items: [
    { code: "KNOWN", zone: "Sala", floor: "Deck 1", uniqueCode: "U1", description: "", brand: "" },
    { code: "NEW-1", zone: "Sala", floor: "Deck 1", uniqueCode: "", description: "", brand: "" },
  ],
};
const plan = buildImportPlan(parsed, new Map(), [], new Map([["known", { typeId: "c-known", name: "Known" }]]), { types: [], typeById: () => null });

function libraryWrites(stored = true) {
  const items: unknown[] = [];
  const library: ScopedLibraryWrites = {
    hasIn: () => false,
    putManyIn: (_scope, written) => {
      items.push(...written);
      return stored ? written.length : 0;
    },
    persistError: () => null,
    userId: () => "u-1",
  };
  return { library, items };
}

function services(insert: CarryOverServices["insertEntry"] = async () => ({ token: "t" })): CarryOverServices {
  return {
    fetchEntries: async (scope, ids) => (scope === "acct:u-1" ? ids.map((id) => ({ kind: "custom_device" as const, id, data: { name: id }, token: "s" })) : []),
    insertEntry: vi.fn(insert),
    updateEntry: async () => ({ failure: "stale" }),
    copyImage: async (asset) => asset,
  };
}

describe("creating an imported project", () => {
  it("carries the used types, records the new ones and creates the project", async () => {
    const { library, items } = libraryWrites();
    const carry = services();
    const sync = vi.fn(async () => {
      throw new Error("offline");
    });
    const id = await createImportedProject({ plan, name: " ", destScope: "org:o", carryFrom: "acct:u-1", services: carry, library, sync });
    expect(sync).toHaveBeenCalled();
    expect(carry.insertEntry).toHaveBeenCalledWith("org:o", "custom_device", "c-known", { name: "c-known" });
    expect(items).toHaveLength(2);
    expect((await listProjects()).map((meta) => meta.name)).toEqual(["Progetto importato"]);
    expect((await loadProjectBundle(id))!.devices.map((device) => device.typeId)).toEqual(["c-known", "imp-xls-new-1"]);
  });

  it.each([
    ["no destination library", { destScope: null }, "Destinazione della libreria non specificata: importazione annullata."],
    ["a carry that fails", { carryFrom: "acct:u-1", services: services(async () => { throw new Error("boom"); }) }, "Impossibile copiare la libreria nella destinazione (1 voce: boom). Nulla è stato spostato."],
    ["new types that cannot be stored", { library: libraryWrites(false).library }, "Impossibile salvare i nuovi tipi dispositivo nella libreria: importazione annullata."],
  ])("creates nothing with %s", async (_name, options, message) => {
    await expect(
      createImportedProject({ plan, name: "P", destScope: "org:o", library: libraryWrites().library, sync: async () => undefined, ...options }),
    ).rejects.toThrow(message);
    expect(await listProjects()).toEqual([]);
  });
});
