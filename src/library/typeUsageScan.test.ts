import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import type { Connection, Device, DeviceType } from "../model/records";
import { installBrowserProjectStore, installMemoryProjectStore, listProjects, loadProjectBundle } from "../storage/projectStore";
import type { ProjectMeta } from "../storage/projectBackends";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { findMissingPorts, remapPortEndpoints } from "../utils/endpoints";
import { flushAllTypeVersions, saveCustomType } from "./libraryWrites";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "./libraryStore";
import { deletionVerdict, portDeletionOutcome, replacementPorts, scanTypePortUsage, typePortDeletion, type UsageScanStore } from "./typeUsageScan";

const TYPE = {
  id: "custom-amp",
  name: "Amp",
  ports: ["P1", "P2", "P3"].map((id) => ({ id, label: id, type: "audio", side: "right", offset: 0.5 })),
};
const dev = (id: string, extra: Partial<Device> = {}): Device => ({ id, typeId: TYPE.id, label: id, x: 0, y: 0, ...extra });
const cable = (id: string, from: string, fromPort: string, to = "other", toPort = "x"): Connection =>
  ({ id, code: id.toUpperCase(), fromDeviceId: from, fromPortId: fromPort, toDeviceId: to, toPortId: toPort }) as Connection;
const bundle = (devices: Device[], connections: Connection[]): ProjectBundle => ({ ...emptyProjectBundle(), devices, connections });
const meta = (id: string, name: string, extra: Partial<ProjectMeta> = {}): ProjectMeta => ({ id, name, createdAt: 1, updatedAt: 1, ownerUserId: "user-a", ...extra });

let metas: Map<string, ProjectMeta>;
let datas: Map<string, unknown>;
let cloudRows: { id: string }[] | Error | null;

function store(overrides: Partial<UsageScanStore> = {}): UsageScanStore {
  return {
    listProjects,
    loadProjectBundle: (id) => loadProjectBundle(id),
    listCloudProjects: cloudRows === null ? null : () => (cloudRows instanceof Error ? Promise.reject(cloudRows) : Promise.resolve(cloudRows as { id: string }[])),
    ...overrides,
  };
}

const OPEN = { projectId: "open", name: "Aperto", devices: [dev("d1"), dev("d2"), dev("d3", { customPorts: [] })], connections: [cable("c1", "d1", "P2"), cable("c2", "d3", "P1")] };

beforeEach(() => {
  installLibraryStore(createMemoryLibraryStore());
  libraryStore.put("custom_device", TYPE.id, TYPE);
  setLocalDataOwner("user-a");
  ({ metas, datas } = installMemoryProjectStore());
  cloudRows = null;
  metas.set("open", meta("open", "Aperto"));
  datas.set("open", bundle([], []));
  metas.set("closed", meta("closed", "P2", { cloudProjectId: "cloud-1" }));
  datas.set("closed", bundle([dev("e1"), dev("e2", { customPorts: [] })], [cable("k1", "e1", "P1"), cable("k2", "e1", "P1", "e1", "P1"), cable("k3", "other", "z", "e1", "P1"), cable("k4", "e2", "P1")]));
});
afterEach(() => {
  flushAllTypeVersions();
  installBrowserProjectStore();
  setLocalDataOwner(null);
});

describe("usage scan and verdict", () => {
  it("a port used only in a closed project is blocked, naming it with its count", async () => {
    const report = await scanTypePortUsage(TYPE.id, "P1", store(), OPEN);
    expect(report).toMatchObject({ complete: true, projectCount: 1, connectionCount: 3 });
    const verdict = deletionVerdict(report);
    expect(verdict).toMatchObject({ allowed: false, reason: "referenced", message: "3 cavi fanno riferimento a questa porta in 1 progetto." });
    const outcome = portDeletionOutcome(report, verdict);
    expect(outcome).toEqual({ kind: "message", message: '3 cavi fanno riferimento a questa porta in 1 progetto. Progetti interessati: "P2" (3). Aprili e ricollega quei cavi prima di eliminare la porta.' });
  });

  it("a port used in the open project opens the dialog, and removed anyway its cables miss a port", async () => {
    datas.set("closed", bundle([dev("e1")], [cable("k1", "e1", "P2")]));
    const report = await scanTypePortUsage(TYPE.id, "P2", store(), OPEN);
    const outcome = portDeletionOutcome(report, deletionVerdict(report));
    expect(outcome).toMatchObject({ kind: "dialog", open: { projectId: "open", connectionCount: 1 }, others: [{ name: "P2", connectionCount: 1 }] });
    // "Elimina comunque": the type loses the port, the open project's cable keeps pointing at it.
    const missing = () => findMissingPorts(OPEN.devices, OPEN.connections).map((finding) => finding.connectionId);
    const before = missing();
    expect(before).not.toContain("c1");
    saveCustomType({ ...TYPE, ports: TYPE.ports.filter((port) => port.id !== "P2") } as DeviceType);
    expect(missing()).toEqual([...before, "c1"].sort());
  });

  it("an unused port is allowed; devices with their own ports are not counted", async () => {
    const report = await scanTypePortUsage(TYPE.id, "P3", store(), OPEN);
    expect(deletionVerdict(report)).toMatchObject({ allowed: true, reason: "unreferenced" });
    const own = await scanTypePortUsage(TYPE.id, "P1", store(), { ...OPEN, connections: [cable("c2", "d3", "P1")] });
    expect(own.projects.map((project) => project.projectId)).toEqual(["closed"]);
  });

  const incomplete = "Impossibile verificare tutti i progetti che usano questo tipo ({0}). L'eliminazione è bloccata: un cavo in un progetto non verificabile perderebbe la sua porta.";
  it.each<[string, () => void, Partial<UsageScanStore>, string]>([
    ["list failure", () => {}, { listProjects: () => Promise.reject(new Error("disco")) }, "Elenco progetti non leggibile: disco"],
    ["load failure", () => {}, { loadProjectBundle: (id) => (id === "closed" ? Promise.reject(new Error("rotto")) : loadProjectBundle(id)) }, '"P2" non leggibile: rotto'],
    ["missing bundle", () => datas.delete("closed"), {}, '"P2" non disponibile'],
    ["one cloud project not downloaded", () => (cloudRows = [{ id: "cloud-1" }, { id: "cloud-2" }]), {}, "1 progetto cloud non scaricato su questo dispositivo"],
    ["two cloud projects not downloaded", () => (cloudRows = [{ id: "cloud-2" }, { id: "cloud-3" }]), {}, "2 progetti cloud non scaricati su questo dispositivo"],
    ["an unreadable cloud list", () => (cloudRows = new Error("rete")), {}, "Elenco progetti non leggibile: rete"],
    ["load failure and missing bundle", () => metas.set("gone", meta("gone", "")), { loadProjectBundle: (id) => (id === "closed" ? Promise.reject(new Error("rotto")) : loadProjectBundle(id)) }, '"P2" non leggibile: rotto; "gone" non disponibile'],
  ])("%s makes the report incomplete and blocks every port", async (_name, arrange, overrides, reasons) => {
    arrange();
    for (const portId of ["P1", "P3"]) {
      const report = await scanTypePortUsage(TYPE.id, portId, store(overrides), OPEN);
      expect(report.complete).toBe(false);
      const verdict = deletionVerdict(report);
      expect(verdict).toEqual({ allowed: false, reason: "incomplete", message: incomplete.replace("{0}", reasons) });
      expect(portDeletionOutcome(report, verdict)).toEqual({ kind: "message", message: verdict.message });
    }
  });

  it("a scan that throws cancels the deletion", async () => {
    const outcome = await typePortDeletion(() => Promise.reject(new Error("quota")));
    expect(outcome).toEqual({ kind: "message", message: "Impossibile verificare quali progetti usano questa porta (quota). Eliminazione annullata." });
    expect(await typePortDeletion(() => scanTypePortUsage(TYPE.id, "P3", store(), OPEN))).toEqual({ kind: "remove" });
  });

  it("signed out there are no cloud projects to miss", async () => {
    cloudRows = null;
    expect((await scanTypePortUsage(TYPE.id, "P3", store(), OPEN)).complete).toBe(true);
  });

  it("offers as replacement only ports free on every affected device", () => {
    const connections = [cable("c1", "d1", "P2"), cable("c9", "d2", "P3")];
    expect(replacementPorts(TYPE.ports, "P2", ["d1", "d2"], connections).map((port) => port.id)).toEqual(["P1"]);
    expect(replacementPorts(TYPE.ports.slice(1, 3), "P2", ["d1", "d2"], connections)).toEqual([]);
    // The remap itself moves the ends of the affected devices only.
    expect(remapPortEndpoints(connections, ["d1"], "P2", "P1")[0]).toMatchObject({ fromPortId: "P1" });
  });
});
