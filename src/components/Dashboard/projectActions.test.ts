import { describe, expect, it } from "vitest";
import { CloudError } from "../../cloud/cloudError";
import type { LoadedCloudProject, SaveOptions } from "../../cloud/cloudProjects";
import { projectAccess } from "../../cloud/projectAccess";
import { emptyProjectBundle, type ProjectBundle } from "../../model/bundle";
import type { ProjectMeta } from "../../storage/projectStore";
import type { RecoveryCopyInput } from "../../storage/recoveryCopies";
import {
  deleteCloud,
  downloadCloudProject,
  duplicateLocalProject,
  overwriteCloud,
  saveLinkedToCloud,
  takeCloudVersion,
  type ProjectServices,
} from "./projectActions";

const entry = (fields: Partial<ProjectMeta> = {}): ProjectMeta => ({
  id: "p1",
  name: "Villa",
  createdAt: 1,
  updatedAt: 100,
  ownerUserId: "u1",
  cloudProjectId: "c1",
  cloudLinkedUserId: "u1",
  cloudOwnerId: "u2",
  cloudOrganizationId: "o1",
  cloudClientId: null,
  cloudRevision: 3,
  cloudSavedAt: 200,
  cloudDirty: false,
  cloudAccessRole: "editor",
  ...fields,
});

const bundleWith = (label: string, extra: Partial<ProjectBundle> = {}): ProjectBundle => ({
  ...emptyProjectBundle(),
  devices: [{ id: "d1", label } as unknown as ProjectBundle["devices"][number]],
  ...extra,
});

/** One local entry and one cloud project; every write is logged in order. */
function fakes(options: { cloudRevision?: number; local?: ProjectBundle; cloudBundle?: ProjectBundle; save?: (options: SaveOptions) => number } = {}) {
  const log: string[] = [];
  const copies: RecoveryCopyInput[] = [];
  const saves: SaveOptions[] = [];
  let cloudRevision = options.cloudRevision ?? 5;
  const local = { bundle: options.local ?? bundleWith("local"), name: "Villa", mapping: null as unknown };
  const cloud = (): LoadedCloudProject => ({
    id: "c1",
    ownerId: "u2",
    organizationId: "o1",
    clientId: "k1",
    name: "Villa (cloud)",
    bundle: (options.cloudBundle ?? bundleWith("cloud")) as unknown as LoadedCloudProject["bundle"],
    cloudRevision,
    updatedAt: "2026-01-01T00:00:00Z",
    ...projectAccess("editor"),
  });
  const services: ProjectServices = {
    getProjectMeta: async () => entry(),
    loadProjectBundle: async () => structuredClone(local.bundle),
    createProject: async (name, bundle) => {
      log.push(`create ${name} ${String(bundle?.devices[0]?.label)}`);
      return "p-new";
    },
    saveProjectBundle: async (_id, bundle) => {
      log.push(`save local ${String(bundle.devices[0]?.label)}`);
      local.bundle = bundle;
    },
    renameProject: async (_id, name) => {
      log.push(`rename ${name}`);
    },
    setCloudMapping: async (id, mapping) => {
      log.push(`map ${id} r${mapping.cloudRevision}`);
      local.mapping = mapping;
    },
    setCloudSyncState: async () => {
      log.push("clear pending");
    },
    deleteProject: async () => undefined,
    duplicateProject: async () => "p2",
    sweepUnreferencedAttachments: async () => 0,
    createCloudProject: async () => {
      throw new Error("not used");
    },
    loadCloudProject: async () => {
      log.push("load cloud");
      return cloud();
    },
    saveCloudProject: async (_id, save) => {
      saves.push(save);
      log.push(`save cloud expecting r${String(save.expectedRevision)}`);
      const landed = options.save?.(save);
      if (landed !== undefined) cloudRevision = landed;
      if (save.expectedRevision !== cloudRevision) {
        throw new CloudError("conflict", "conflict", { currentRevision: cloudRevision, currentUpdatedAt: "2026-01-02T00:00:00Z" });
      }
      cloudRevision += 1;
      return { id: "c1", cloudRevision, updatedAt: "", eventId: "e" };
    },
    deleteCloudProject: async () => {
      throw new CloudError("Progetto cloud non trovato (o non è più tuo).", "not_found");
    },
    createRecoveryCopy: async (input) => {
      log.push(`copy ${input.kind}`);
      copies.push(input);
      return "rec-1";
    },
    clientId: () => "client-1",
    clientType: () => "web",
    now: () => 1_000,
  };
  return { services, log, copies, saves, local };
}

describe("saving a linked copy", () => {
  it("expects the entry's revision and maps the new one with the same place and role", async () => {
    const { services, local, saves } = fakes({ cloudRevision: 3 });
    await expect(saveLinkedToCloud(entry(), "u1", services)).resolves.toEqual({ ok: true });
    expect(saves[0]).toMatchObject({ expectedRevision: 3, clientId: "client-1", clientType: "web", changeSource: "manual_save" });
    expect(local.mapping).toEqual({
      cloudProjectId: "c1",
      cloudRevision: 4,
      cloudOwnerId: "u2",
      cloudOrganizationId: "o1",
      cloudClientId: null,
      cloudSavedAt: 1_000,
      cloudLinkedUserId: "u1",
      cloudAccessRole: "editor",
    });
  });

  it("hands a conflict back with the cloud's revision and writes nothing", async () => {
    const { services, log } = fakes({ cloudRevision: 5 });
    await expect(saveLinkedToCloud(entry(), "u1", services)).resolves.toEqual({
      ok: false,
      conflict: { currentRevision: 5, currentUpdatedAt: "2026-01-02T00:00:00Z" },
    });
    expect(log).toEqual(["save cloud expecting r3"]);
  });

  it("shows another failure's message, else its own words", async () => {
    const { services } = fakes();
    services.saveCloudProject = async () => {
      throw new CloudError("Impossibile contattare il server — controlla la connessione internet.", "network");
    };
    await expect(saveLinkedToCloud(entry(), "u1", services)).resolves.toEqual({ ok: false, message: "Impossibile contattare il server — controlla la connessione internet." });
    services.saveCloudProject = async () => {
      throw new Error("");
    };
    await expect(saveLinkedToCloud(entry(), "u1", services)).resolves.toEqual({ ok: false, message: "Salvataggio cloud non riuscito." });
  });
});

describe("the conflict's ways out", () => {
  it("downloading keeps the local document first, with the conflict's revision", async () => {
    const { services, log, copies, local } = fakes();
    await expect(takeCloudVersion(entry(), "u1", { conflictRevision: 5 }, services)).resolves.toEqual({ ok: true });
    expect(log).toEqual(["load cloud", "copy conflict-local", "save local cloud", "rename Villa (cloud)", "clear pending", "map p1 r5"]);
    expect(copies[0]).toMatchObject({ kind: "conflict-local", cloudRevision: 5, projectId: "p1" });
    expect((copies[0]?.bundle as ProjectBundle).devices[0]?.label).toBe("local");
    expect(local.mapping).toMatchObject({ cloudClientId: "k1", cloudLinkedUserId: "u1" });
  });

  it("overwriting keeps the cloud document first and expects its revision, not the newest one", async () => {
    const { services, log, copies, saves } = fakes({ cloudRevision: 5 });
    await expect(overwriteCloud(entry(), "u1", services)).resolves.toEqual({ ok: true });
    expect(log).toEqual(["load cloud", "copy conflict-cloud", "save cloud expecting r5", "clear pending", "map p1 r6"]);
    expect(copies[0]).toMatchObject({ kind: "conflict-cloud", cloudRevision: 5 });
    expect(saves[0]).toMatchObject({ changeSource: "force_overwrite" });
    expect(saves[0]?.force).toBeUndefined();
  });

  it("a save landing between the copy and the overwrite comes back as a conflict, not lost", async () => {
    const { services, log } = fakes({ cloudRevision: 5, save: () => 6 });
    await expect(overwriteCloud(entry(), "u1", services)).resolves.toEqual({ ok: false, conflict: { currentRevision: 6, currentUpdatedAt: "2026-01-02T00:00:00Z" } });
    expect(log).not.toContain("map p1 r7");
    expect(log.filter((line) => line.startsWith("map"))).toEqual([]);
  });

  it("a copy that cannot be kept replaces nothing", async () => {
    const { services, log } = fakes();
    services.createRecoveryCopy = async () => {
      throw new Error("Nessun account attivo");
    };
    await expect(overwriteCloud(entry(), "u1", services)).resolves.toEqual({ ok: false, message: "Nessun account attivo" });
    await expect(takeCloudVersion(entry(), "u1", { conflictRevision: 5 }, services)).resolves.toEqual({ ok: false, message: "Nessun account attivo" });
    expect(log).toEqual(["load cloud", "load cloud"]);
  });
});

describe("a newer cloud version", () => {
  it.each([
    ["nothing the cloud lacks", entry(), bundleWith("local"), false],
    ["unsent changes", entry({ cloudDirty: true }), bundleWith("local"), true],
    ["a revision the cloud lacks", entry(), bundleWith("local", { revisions: [{ id: "r9" }] as unknown as ProjectBundle["revisions"] }), true],
  ])("keeps a copy only for %s", async (_, meta, local, kept) => {
    const { services, copies, log } = fakes({ local });
    await expect(takeCloudVersion(meta, "u1", "newer", services)).resolves.toEqual({ ok: true });
    expect(copies.length > 0).toBe(kept);
    expect(log).toContain("save local cloud");
  });
});

describe("other actions", () => {
  it("downloads a cloud project as a new mapped local copy", async () => {
    const { services, log } = fakes();
    await expect(downloadCloudProject("c1", "u1", services)).resolves.toEqual({ ok: true, projectId: "p-new" });
    expect(log).toEqual(["load cloud", "create Villa (cloud) cloud", "map p-new r5"]);
  });

  it.each([
    ["a full storage", new DOMException("full", "QuotaExceededError"), "Spazio di archiviazione del browser esaurito — impossibile duplicare questo progetto qui."],
    ["another error", new Error("disco rotto"), "Duplicazione non riuscita: disco rotto."],
    ["an error without message", new Error(""), "Duplicazione non riuscita: errore sconosciuto."],
  ])("duplicating reports %s", async (_, thrown, message) => {
    const { services } = fakes();
    services.duplicateProject = async () => {
      throw thrown;
    };
    await expect(duplicateLocalProject(entry(), services)).resolves.toEqual({ ok: false, message });
  });

  it("a refused cloud delete shows its message, else its own words", async () => {
    const { services } = fakes();
    await expect(deleteCloud("c1", services)).resolves.toEqual({ ok: false, message: "Progetto cloud non trovato (o non è più tuo)." });
    services.deleteCloudProject = async () => {
      throw new Error("");
    };
    await expect(deleteCloud("c1", services)).resolves.toEqual({ ok: false, message: "Eliminazione cloud non riuscita." });
  });
});
