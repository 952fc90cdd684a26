import { describe, expect, it } from "vitest";
import { emptyCarryOverPlan, type CarryOverPlan } from "../../librarySync/carryOver";
import type { AnyRecord } from "../../model/records";
import { analyseMove, changeLines, moveDestinations, runMove, usedCustomSignalTypes, type Destination, type MoveProject, type MoveServices } from "./projectMove";

const personal: MoveProject = { id: "c1", name: "Villa", ownerId: "u1", organizationId: null, organizationName: null, clientName: null };
const inOrg: MoveProject = { ...personal, organizationId: "o1", organizationName: "Studio", clientName: "Rossi" };
const toOrg: Destination = { organizationId: "o2", name: "Impianti" };

const member = (userId: string, email = `${userId}@example.com`) => ({ userId, email, role: "editor", createdAt: "" });

/** Fake calls; `log` lists the writes in order. */
function fakes(options: { member?: boolean; plan?: Partial<CarryOverPlan>; failures?: number; source?: Record<string, AnyRecord>; destination?: Record<string, AnyRecord>; documents?: unknown[] } = {}) {
  const log: string[] = [];
  const plan: CarryOverPlan = { ...emptyCarryOverPlan(), ...options.plan };
  const services: MoveServices = {
    listProjectMembers: async () => [member("u1"), member("u2"), member("u3")],
    listOrganizationMembers: async () => [member("u2")],
    moveProjectAtomic: async (id, organizationId, clientId) => {
      log.push(`move ${id} ${String(organizationId)} ${String(clientId)}`);
      return { removedMemberIds: ["u3"] };
    },
    isOrganizationMember: async () => options.member ?? true,
    loadProjectBundles: async () => options.documents ?? [{ devices: [{ id: "d", typeId: "custom-1" }], connections: [{ id: "k", type: "sig-custom" }] }],
    flushLibrary: async () => {
      throw new Error("offline");
    },
    planCarryOver: async () => plan,
    applyCarryOver: async () => {
      log.push("carry");
      const failures = Array.from({ length: options.failures ?? 0 }, (_, index) => ({ id: `t${index}`, message: "rifiutato" }));
      const written = [...plan.customTypes, ...plan.overrideInserts, ...plan.overrideMerges].map((entry) => entry.id);
      return { written, failures, droppedImages: 0 };
    },
    fetchScopeSignalTypes: async (scope) => new Map(Object.entries(scope.startsWith("acct:") ? (options.source ?? {}) : (options.destination ?? {}))),
    updateLinkedCopies: async (id, organizationId, clientId) => {
      log.push(`copies ${id} ${String(organizationId)} ${String(clientId)}`);
      return true;
    },
  };
  return { services, log };
}

const SIGNAL = { label: "Bus custom", shortLabel: "BUS", color: "#AA0000", connector: "RJ45", maxLengthMeters: 100, compatibleWith: ["a", "b"] };

describe("destinations", () => {
  it.each([
    ["a personal project of an owner nowhere", personal, [{ id: "o1", name: "Studio", myRole: "member" }], []],
    ["a personal project: only organisations owned or administered", personal, [{ id: "o1", name: "Studio", myRole: "owner" }, { id: "o2", name: "Impianti", myRole: "admin" }, { id: "o3", name: "Altro", myRole: "member" }], [null, "o1", "o2"].slice(1)],
    ["an organisation project: personal first, the current one left out", inOrg, [{ id: "o1", name: "Studio", myRole: "owner" }, { id: "o2", name: "Impianti", myRole: "owner" }], [null, "o2"]],
  ])("%s", (_, project, organizations, expected) => {
    expect(moveDestinations(project, organizations).map((destination) => destination.organizationId)).toEqual(expected);
  });
});

describe("the analysis", () => {
  it("refuses a project of an organisation the user has left, before reading anything else", async () => {
    const { services } = fakes({ member: false });
    await expect(analyseMove(services, inOrg, { organizationId: null, name: "Progetto personale" })).resolves.toEqual({ kind: "former-member" });
  });

  it("says what changes, with plurals, and who loses access", async () => {
    const { services } = fakes({
      plan: {
        customTypes: [{ id: "custom-1", data: { name: "Matrice X" } }],
        overrideInserts: [{ id: "sw-1", data: {} }, { id: "sw-2", data: {} }],
        overrideMerges: [{ id: "sw-3", data: {}, expectedToken: "t" }],
        unresolved: ["ghost"],
      },
      source: { "sig-custom": SIGNAL },
      destination: { "sig-custom": { ...SIGNAL, color: "#aa0000 ", compatibleWith: ["b", "a", "a"] } },
    });
    const analysis = await analyseMove(services, inOrg, toOrg);
    if (analysis.kind !== "ready") throw new Error("not ready");
    expect(analysis.losing).toEqual(["u3@example.com"]);
    expect(analysis.signalTypes).toEqual({ missing: [], differing: [] });
    expect(changeLines(inOrg, toOrg, analysis)).toEqual([
      "La libreria dispositivi del progetto sarà quella di Impianti: codici prodotto e personalizzazioni seguono la nuova destinazione.",
      "Il cliente Rossi viene scollegato (un cliente appartiene a una sola organizzazione).",
      "Verrà copiato automaticamente nella libreria di Impianti un tipo dispositivo personalizzato usato dal progetto: Matrice X.",
      "3 tue modifiche ai dispositivi del progetto (porte, dimensioni…) verranno copiate nella libreria di destinazione; dove la destinazione ha già un suo valore, resta il suo.",
      "Un tipo dispositivo usato dal progetto non è risolvibile già ora (non c’è né qui né nella destinazione): lo spostamento non cambia la situazione.",
      "Una persona con accesso condiviso lo perde: u3@example.com.",
    ]);
  });

  it("tells a missing custom signal type from a differing one", async () => {
    const documents = [{ connections: [{ type: "sig-a" }, { type: "sig-b" }], devices: [] }];
    const { services } = fakes({ documents, source: { "sig-a": SIGNAL, "sig-b": { ...SIGNAL, label: "Altro" } }, destination: { "sig-b": { ...SIGNAL, label: "Altro", connector: "XLR" } } });
    const analysis = await analyseMove(services, personal, toOrg);
    expect(analysis).toMatchObject({ kind: "ready", signalTypes: { missing: ["Bus custom"], differing: ["Altro"] } });
  });

  it("finds custom signal types in cables, devices' own ports and the type fallbacks' ports", () => {
    const documents = [
      {
        connections: [{ type: "video" }, { type: "sig-cable" }],
        devices: [{ customPorts: [{ type: "sig-port" }] }],
        deviceTypeFallbacks: [{ ports: [{ type: "sig-fallback" }], retiredPorts: [{ type: "sig-retired" }], divergedPorts: [{ type: "sig-diverged" }] }],
      },
    ];
    expect(usedCustomSignalTypes(documents)).toEqual(["sig-cable", "sig-diverged", "sig-fallback", "sig-port", "sig-retired"]);
  });
});

describe("the move", () => {
  it("carries the library first, moves with the client, updates the copies and reports with plurals", async () => {
    const { services, log } = fakes({ plan: { customTypes: [{ id: "custom-1", data: {} }], overrideInserts: ["a", "b", "c"].map((id) => ({ id, data: {} })) } });
    const result = await runMove(services, personal, toOrg, "k1");
    expect(log).toEqual(["carry", "move c1 o2 k1", "copies c1 o2 k1"]);
    expect(result).toEqual({
      ok: true,
      message: "\"Villa\" spostato in Impianti. Copiati nella libreria di destinazione: un tipo dispositivo personalizzato e 3 modifiche ai dispositivi. Un accesso condiviso rimosso.",
    });
  });

  it("moves into the personal space without a client", async () => {
    const { services, log } = fakes();
    await runMove(services, inOrg, { organizationId: null, name: "Progetto personale" }, "k1");
    expect(log).toContain("move c1 null null");
    expect(log).toContain("copies c1 null null");
  });

  it("writes nothing when a custom signal type is missing in the destination", async () => {
    const { services, log } = fakes({ source: { "sig-custom": SIGNAL } });
    const result = await runMove(services, personal, toOrg, null);
    expect(result).toMatchObject({ ok: false, kind: "conflict" });
    expect(result.message).toContain("Bus custom");
    expect(log).toEqual([]);
  });

  it("never moves after a failed carry", async () => {
    const { services, log } = fakes({ plan: { customTypes: [{ id: "custom-1", data: {} }] }, failures: 2 });
    await expect(runMove(services, personal, toOrg, null)).resolves.toEqual({
      ok: false,
      message: "Impossibile copiare la libreria nella destinazione (2 voci). Il progetto non è stato spostato.",
      kind: "server",
    });
    expect(log).toEqual(["carry"]);
  });

  it("refuses again when the user left the organisation meanwhile", async () => {
    const { services, log } = fakes({ member: false });
    await expect(runMove(services, inOrg, toOrg, null)).resolves.toMatchObject({ ok: false, kind: "conflict" });
    expect(log).toEqual([]);
  });
});
