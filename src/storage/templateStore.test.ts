import { afterEach, describe, expect, it, vi } from "vitest";
import { buildProjectTemplate, allSections } from "../utils/projectTemplate";
import { emptyProjectBundle } from "../model/bundle";
import { setLocalDataOwner } from "./localDataOwner";
import {
  countLocalTemplates,
  deleteLocalTemplate,
  listLocalTemplates,
  loadLocalTemplate,
  saveLocalTemplate,
  subscribeLocalTemplates,
  TEMPLATE_DATABASE,
} from "./templateStore";
import { readRecords, seedRecords, withFakeDatabases } from "./testing/databases";

withFakeDatabases();
afterEach(() => setLocalDataOwner(null));

const template = (id: string, name: string) => buildProjectTemplate(emptyProjectBundle(), id, name, "", allSections(), "P", new Date("2026-01-01T00:00:00Z"));

describe("local templates", () => {
  it("keeps each account's templates apart and counts every account's", async () => {
    const changed = vi.fn();
    const stop = subscribeLocalTemplates(changed);
    setLocalDataOwner("u-a");
    await saveLocalTemplate(template("tpl-1", "Zeta"));
    await saveLocalTemplate(template("tpl-2", "àrea"));
    setLocalDataOwner("u-b");
    await saveLocalTemplate(template("tpl-3", "Mine"));
    // Another account's id is not found, neither to overwrite nor to read nor to delete.
    await expect(saveLocalTemplate(template("tpl-1", "Theirs"))).rejects.toThrow("Modello non trovato su questo dispositivo.");
    await expect(loadLocalTemplate("tpl-1")).rejects.toThrow("Modello non trovato su questo dispositivo.");
    await deleteLocalTemplate("tpl-1");
    expect(await countLocalTemplates()).toBe(3);

    setLocalDataOwner("u-a");
    const listed = await listLocalTemplates();
    expect(listed.map((record) => record.name)).toEqual(["àrea", "Zeta"]);
    expect(listed[0]).not.toHaveProperty("json");
    expect(listed[0]!.sizeBytes).toBe(JSON.stringify(template("tpl-2", "àrea")).length);
    expect((await loadLocalTemplate("tpl-1")).name).toBe("Zeta");
    await deleteLocalTemplate("tpl-1");
    expect((await listLocalTemplates()).map((record) => record.id)).toEqual(["tpl-2"]);
    expect(changed).toHaveBeenCalledTimes(4);
    stop();
  });

  it("says a record with broken text is damaged, and refuses to save without an account", async () => {
    await expect(saveLocalTemplate(template("tpl-1", "A"))).rejects.toThrow("Nessun account attivo");
    setLocalDataOwner("u-a");
    await seedRecords(TEMPLATE_DATABASE, "templates", [{ id: "tpl-bad", ownerUserId: "u-a", name: "B", json: "{broken" }]);
    await expect(loadLocalTemplate("tpl-bad")).rejects.toThrow("Modello danneggiato: non leggibile.");
    await expect(loadLocalTemplate("tpl-none")).rejects.toThrow("Modello non trovato su questo dispositivo.");
    expect(await readRecords(TEMPLATE_DATABASE, "templates")).toHaveLength(1);
  });
});
