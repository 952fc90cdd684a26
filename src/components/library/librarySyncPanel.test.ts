import { describe, expect, it } from "vitest";
import type { LibraryStatus } from "../../librarySync/librarySyncStore";
import { conflictTexts, librarySyncPanelModel } from "./librarySyncPanel";
import { clickedPoint, nextUnplaced, placePort } from "./rearPlacement";

const SCOPE = "org:20000000-0000-4000-8000-000000000001";

function status(patch: Partial<LibraryStatus> = {}): LibraryStatus {
  return {
    scope: SCOPE,
    syncEnabled: true,
    scopeSynced: true,
    pending: { new: 0, modified: 0, deleted: 0 },
    conflicts: [],
    unassigned: [],
    failed: [],
    imagesDropped: [],
    lastSyncAt: null,
    lastError: null,
    persistError: null,
    archived: 0,
    ...patch,
  };
}

const loose = (id: string, flag?: LibraryStatus["unassigned"][number]["flag"]) => ({ kind: "custom_device" as const, id, data: {}, flag });

describe("the library sync panel", () => {
  it("is not shown while nothing needs a choice, not even with a failed sync alone", () => {
    expect(librarySyncPanelModel(status())).toBeNull();
    expect(librarySyncPanelModel(status({ lastError: { scope: SCOPE, code: "network", message: "x", at: 1 } }))).toBeNull();
  });

  it.each([
    ["one conflict", { conflicts: [{ scope: SCOPE, kind: "custom_device" as const, id: "a", type: "edit_edit" as const, local: {}, remote: {} }] }, 1, "Libreria dispositivi: 1 elemento richiede una scelta"],
    ["unassigned and stale entries once pulled", { unassigned: [loose("a"), loose("b", { staleDeleted: SCOPE })] }, 2, "Libreria dispositivi: 2 elementi richiedono una scelta"],
    ["unassigned entries before the pull", { scopeSynced: false, unassigned: [loose("a")], persistError: { at: 1, message: "full" } }, 1, "Libreria dispositivi: 1 elemento richiede una scelta"],
    [
      "failed entries, dropped images and a storage failure",
      { failed: [{ kind: "custom_device" as const, id: "f", state: "new" as const, code: "23514", message: "", at: 1 }], imagesDropped: [{ kind: "custom_device" as const, id: "i", at: 1 }], persistError: { at: 1, message: "x" } },
      3,
      "Libreria dispositivi: 3 elementi richiedono una scelta",
    ],
  ])("counts %s", (_, patch, count, text) => {
    const model = librarySyncPanelModel(status(patch))!;
    expect(model.count).toBe(count);
    expect(model.buttonText).toBe(text);
  });

  it("shows 20 rows and sums up the rest, and assigns all but those that differ", () => {
    const rows = (n: number) => Array.from({ length: n }, (_, i) => loose(`d${i}`));
    expect(librarySyncPanelModel(status({ unassigned: rows(21) }))!.unassigned.more).toBe("…e un’altra.");
    const model = librarySyncPanelModel(status({ unassigned: [...rows(23), loose("x", { differsFrom: SCOPE })] }))!;
    expect(model.unassigned.rows).toHaveLength(20);
    expect(model.unassigned.more).toBe("…e altre 4.");
    expect(model.unassigned.assignAllText).toBe("Assegna tutte alla libreria dell’organizzazione (23)");
    expect(model.unassigned.someDiffer).toBe(true);
    const personal = librarySyncPanelModel(status({ scope: "acct:00000000-0000-4000-8000-0000000000a1", unassigned: [loose("x", { differsFrom: SCOPE })] }))!;
    expect([personal.unassigned.assignAllText, personal.unassigned.canAssignAll]).toEqual(["Assegna tutte alla libreria personale (0)", false]);
  });

  it.each([
    ["edit_edit", "Modificato qui e, in modo diverso, nel cloud.", "Tieni la mia", "Usa quella del cloud"],
    ["edit_vs_remote_delete", "Modificato qui, ma nel cloud è stato eliminato o ripristinato all’originale.", "Ripristina la mia", "Lascia eliminata"],
    ["delete_vs_remote_edit", "Ripristinato qui all’originale, ma nel cloud è stato modificato.", "Mantieni l’eliminazione", "Usa quella del cloud"],
    ["create_create", "Creato qui e, in modo diverso, anche nel cloud.", "Tieni la mia", "Usa quella del cloud"],
    ["recreate_vs_deleted", "Questa versione era stata eliminata dal cloud: vuoi ripristinarla o lasciarla eliminata?", "Ripristina la mia", "Lascia eliminata"],
    ["other", "Versioni diverse.", "Tieni la mia", "Usa quella del cloud"],
  ])("explains a %s conflict", (type, explanation, local, remote) => {
    expect(conflictTexts(type)).toEqual({ explanation, local, remote });
  });
});

describe("placing ports on the rear photo", () => {
  const ports = [{ id: "a" }, { id: "b" }, { id: "c" }];

  it("takes the click as fractions clamped and rounded to 4 decimals", () => {
    const box = { left: 100, top: 50, width: 300, height: 200 };
    expect(clickedPoint(200, 150, box)).toEqual({ x: 0.3333, y: 0.5 });
    expect(clickedPoint(50, 400, box)).toEqual({ x: 0, y: 1 });
  });

  it("replaces a port's position, moves on to the next without one, and stops at 256", () => {
    const placed = placePort([{ portId: "a", x: 0.1, y: 0.1 }], "a", { x: 0.5, y: 0.5 })!;
    expect(placed).toEqual([{ portId: "a", x: 0.5, y: 0.5 }]);
    expect(nextUnplaced(ports, placed, "a")).toBe("b");
    expect(nextUnplaced(ports, [...placed, { portId: "c", x: 0, y: 0 }], "b")).toBe("b");
    expect(nextUnplaced(ports, ports.map((p) => ({ portId: p.id, x: 0, y: 0 })))).toBeNull();
    const full = Array.from({ length: 256 }, (_, i) => ({ portId: `p${i}`, x: 0, y: 0 }));
    expect(placePort(full, "new", { x: 0, y: 0 })).toBeNull();
    expect(placePort(full, "p3", { x: 1, y: 1 })).toHaveLength(256);
  });
});
