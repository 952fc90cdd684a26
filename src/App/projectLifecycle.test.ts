import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import type { ProjectMeta } from "../storage/projectStore";
import { finishClose, openProject, saveBeforeClose, type ClosingDependencies, type OpeningDependencies } from "./projectLifecycle";

const META: ProjectMeta = { id: "p1", name: "Villa", createdAt: 1, updatedAt: 2, ownerUserId: "u1" };

function opening(overrides: Partial<OpeningDependencies> = {}) {
  const calls: string[] = [];
  const deps: OpeningDependencies = {
    getProjectMeta: async (id) => (id === META.id ? META : undefined),
    loadProjectBundle: async () => null,
    clearGeometryCache: () => calls.push("clear"),
    beginProjectHydration: (id) => calls.push(`begin ${id}`),
    hydrateCatalogStores: (document) => calls.push(`hydrate ${JSON.stringify(document.zones ?? null)}`),
    isPhoneScreen: () => false,
    rememberRecentProject: (id) => calls.push(`recent ${id}`),
    ...overrides,
  };
  return { deps, calls };
}

describe("opening a project", () => {
  it("answers null for a project the account does not have, touching nothing", async () => {
    const { deps, calls } = opening();
    expect(await openProject("p-other", deps)).toBeNull();
    expect(calls).toEqual([]);
  });

  it("starts an unsaved project empty, hydrating the stores before handing it over", async () => {
    const { deps, calls } = opening();
    expect(await openProject("p1", deps)).toEqual({ id: "p1", name: "Villa", initialProject: {}, canEdit: true, accessRole: "owner", view: "overview" });
    expect(calls).toEqual(["clear", "begin p1", "hydrate null", "recent p1"]);
  });

  it("hands over the stored document, on the field view on a phone", async () => {
    const stored: ProjectBundle = { ...emptyProjectBundle(), zones: [{ id: "zone-1", name: "Piano terra" }] };
    const { deps, calls } = opening({ loadProjectBundle: async () => stored, isPhoneScreen: () => true });
    const opened = await openProject("p1", deps);
    expect(opened?.initialProject).toBe(stored);
    expect(opened?.view).toBe("field");
    expect(calls).toContain('hydrate [{"id":"zone-1","name":"Piano terra"}]');
  });

  it("never takes a document it could not read for an empty project", async () => {
    const { deps, calls } = opening({ loadProjectBundle: () => Promise.reject(new DOMException("disk", "UnknownError")) });
    await expect(openProject("p1", deps)).rejects.toThrow("disk");
    expect(calls).toEqual([]);
  });

  it.each([
    [undefined, true, "owner"],
    ["owner", true, "owner"],
    ["editor", true, "editor"],
    ["viewer", false, "viewer"],
    ["technician", false, "technician"],
  ])("gives a cloud role of %s the edit right %s and the role %s", async (role, canEdit, accessRole) => {
    const { deps } = opening({ getProjectMeta: async () => ({ ...META, cloudAccessRole: role }) });
    expect(await openProject("p1", deps)).toMatchObject({ canEdit, accessRole });
  });

  it("leaves the stores alone when another opening came while it read", async () => {
    const { deps, calls } = opening();
    expect(await openProject("p1", deps, () => false)).toBeNull();
    expect(calls).toEqual([]);
  });
});

describe("closing a project", () => {
  afterEach(() => vi.useRealTimers());

  function closing(save: ClosingDependencies["saveProjectBundle"], overrides: Partial<ClosingDependencies> = {}) {
    const saved: string[] = [];
    const deps: ClosingDependencies = {
      persistBlockReason: () => null,
      saveProjectBundle: (id, bundle, grant) => {
        saved.push(`${id} ${grant?.ownerUserId}`);
        return save(id, bundle, grant);
      },
      issueLocalWriteGrant: () => Object.freeze({ ownerUserId: "u1" }),
      ...overrides,
    };
    return { deps, saved };
  }

  it("saves the final document with the account's grant and lets the project go", async () => {
    const { deps, saved } = closing(async () => {});
    expect(await saveBeforeClose("p1", () => emptyProjectBundle(), deps)).toEqual({ ok: true });
    expect(saved).toEqual(["p1 u1"]);
  });

  it("skips a blocked save, and closes without a document", async () => {
    const blocked = closing(async () => {}, { persistBlockReason: () => "project-switched" });
    expect(await saveBeforeClose("p1", emptyProjectBundle(), blocked.deps)).toEqual({ ok: true });
    expect(await saveBeforeClose("p1", undefined, blocked.deps)).toEqual({ ok: true });
    expect(blocked.saved).toEqual([]);
  });

  it.each([
    ["the save fails", () => Promise.reject(new DOMException("Quota superata", "QuotaExceededError")), {}, "Quota superata"],
    [
      "nobody is signed in",
      async () => {},
      {
        issueLocalWriteGrant: () => {
          throw new Error("Nessun account");
        },
      },
      "Nessun account",
    ],
  ] as const)("reports the failure and keeps the project open when %s", async (_, save, overrides, reason) => {
    const { deps } = closing(save, overrides);
    const outcome = await saveBeforeClose("p1", emptyProjectBundle(), deps);
    expect(outcome.ok).toBe(false);
    expect(outcome.ok === false && outcome.message).toBe(
      `Salvataggio finale non riuscito: ${reason}. Il progetto resta aperto con i suoi dati: puoi riprovare a chiuderlo.`,
    );
  });

  it("reports a document that cannot be built as a failed save", async () => {
    const { deps, saved } = closing(async () => {});
    const outcome = await saveBeforeClose(
      "p1",
      () => {
        throw new Error("stato non valido");
      },
      deps,
    );
    expect(outcome).toMatchObject({ ok: false, message: expect.stringContaining("stato non valido") });
    expect(saved).toEqual([]);
  });

  it("never hangs on a save that does not answer", async () => {
    vi.useFakeTimers();
    const { deps } = closing(() => new Promise<void>(() => {}), { timeoutMs: 20_000 });
    let outcome: unknown = "pending";
    void saveBeforeClose("p1", emptyProjectBundle(), deps).then((value) => (outcome = value));
    await vi.advanceTimersByTimeAsync(19_999);
    expect(outcome).toBe("pending");
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome).toEqual({ ok: false, message: expect.stringContaining("Il salvataggio non ha risposto in tempo.") });
  });

  it("ends the hydration and clears the geometry cache once the project is gone", () => {
    const calls: string[] = [];
    finishClose({ endProjectHydration: () => calls.push("end"), clearGeometryCache: () => calls.push("clear") });
    expect(calls).toEqual(["end", "clear"]);
  });
});
