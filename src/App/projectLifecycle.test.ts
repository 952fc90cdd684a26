import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyProjectBundle, splitProjectBundle, type ProjectBundle } from "../model/bundle";
import { sampleBundle, testEnvironment } from "../project/project.fixture";
import { unbindPersistence } from "../provider/mutationBus";
import { bindOpenProjectSaving } from "../provider/openProjectSaving";
import { createProjectSession } from "../provider/projectSession";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, installBrowserProjectStore, installMemoryProjectStore, loadProjectBundle, type ProjectMeta } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { beginProjectHydration, claimProvider, currentHydration, endProjectHydration } from "../stores/projectHydration";
import { addZone } from "../stores/zoneStore";
import {
  endWithOpenProject,
  finishClose,
  openProject,
  saveBeforeClose,
  saveBeforeSignOut,
  type ClosingDependencies,
  type OpeningDependencies,
} from "./projectLifecycle";
import { createSignOutGuard } from "./signOutGuard";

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
    expect(await openProject("p1", deps)).toEqual({ id: "p1", name: "Villa", initialProject: {}, canEdit: true, accessRole: "owner", view: "overview", libraryScope: null });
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

  it.each([
    ["a local project", {}, "acct:u1"],
    ["a personal cloud project of another account", { cloudOwnerId: "u2", cloudOrganizationId: null }, "acct:u2"],
    ["an organisation's cloud project", { cloudOwnerId: "u2", cloudOrganizationId: "o1" }, "org:o1"],
  ])("works in the library of %s", async (_, cloud, scope) => {
    const meta: ProjectMeta = { ...META, ...cloud };
    const { deps } = opening({ getProjectMeta: async () => meta, currentUserId: () => "u1" });
    expect((await openProject("p1", deps))?.libraryScope).toBe(scope);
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
    const linked: ProjectMeta = { ...META, cloudProjectId: "c1", cloudLinkedUserId: "u1", cloudAccessRole: role };
    const { deps } = opening({ getProjectMeta: async () => linked, currentUserId: () => "u1" });
    expect(await openProject("p1", deps)).toMatchObject({ canEdit, accessRole });
  });

  it.each<[string, Partial<ProjectMeta>]>([
    ["a copy another account linked", { cloudProjectId: "c1", cloudLinkedUserId: "u2" }],
    ["an older copy whose cloud owner is another account", { cloudProjectId: "c1", cloudOwnerId: "u2" }],
    ["a project without a cloud link", {}],
  ])("keeps the edit right of %s whatever role it stores", async (_, link) => {
    const { deps } = opening({ getProjectMeta: async () => ({ ...META, ...link, cloudAccessRole: "technician" }), currentUserId: () => "u1" });
    expect(await openProject("p1", deps)).toMatchObject({ canEdit: true, accessRole: "technician" });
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

describe("signing out with a project open", () => {
  afterEach(() => {
    endProjectHydration();
    setLocalDataOwner(null);
    installBrowserProjectStore();
    vi.useRealTimers();
  });

  const failed = () => Promise.reject(new DOMException("disco pieno", "QuotaExceededError"));
  const stored = () => Promise.resolve();

  it.each([
    ["the save goes through: signed out", [stored], [], true],
    ["the user tries again until it goes through: signed out", [failed, failed, stored], [true, true], true],
    ["the user gives up: still signed in", [failed], [false], false],
  ] as const)("%s", async (_, saves, answers, signedOut) => {
    const outcomes = [...saves];
    const replies = [...answers];
    const asked: string[] = [];
    let written = 0;
    const answer = await saveBeforeSignOut("p1", () => emptyProjectBundle(), {
      persistBlockReason: () => null,
      saveProjectBundle: () => (written++, outcomes.shift()!()),
      issueLocalWriteGrant: () => Object.freeze({ ownerUserId: "u1" }),
      askRetry: async (message) => (asked.push(message), replies.shift()!),
    });
    expect(answer).toBe(signedOut);
    expect(written).toBe(saves.length);
    expect(asked).toEqual(
      answers.map(
        () => "Salvataggio finale non riuscito: disco pieno. Resti connesso e il progetto resta aperto con i suoi dati: puoi riprovare a uscire.",
      ),
    );
  });

  it("signs out only after the held check, which a second click joins, and without one once it is released", async () => {
    const guard = createSignOutGuard();
    const events: string[] = [];
    const signOut = async () => void events.push("signed out");
    let answer!: (value: boolean) => void;
    const release = guard.hold(() => (events.push("checked"), new Promise<boolean>((resolve) => (answer = resolve))));

    const first = guard.signOut(signOut);
    const second = guard.signOut(signOut);
    answer(false);
    expect([await first, await second]).toEqual([false, false]);
    expect(events).toEqual(["checked"]);

    const third = guard.signOut(signOut);
    answer(true);
    expect(await third).toBe(true);
    release();
    expect(await guard.signOut(signOut)).toBe(true);
    expect(events).toEqual(["checked", "checked", "signed out", "signed out"]);
  });

  it("starts afresh when the frame goes away while its question is open", async () => {
    const guard = createSignOutGuard();
    const signedOut: string[] = [];
    const release = guard.hold(() => new Promise<boolean>(() => {}));
    void guard.signOut(async () => void signedOut.push("first"));
    release();
    expect(await guard.signOut(async () => void signedOut.push("second"))).toBe(true);
    expect(signedOut).toEqual(["second"]);
  });

  it("writes the change the scheduler had not written yet when the session ends, and only then lets the stores go", async () => {
    vi.useFakeTimers();
    installMemoryProjectStore();
    setLocalDataOwner("user-a");
    const id = await createProject("Villa");
    beginProjectHydration(id);
    const bundle = sampleBundle();
    hydrateCatalogStores(splitProjectBundle(bundle).catalogs);
    const session = createProjectSession({ initialProject: bundle, environment: testEnvironment() });
    claimProvider(session.providerId);
    const workspaceUnbinds = bindOpenProjectSaving(id, session.store, { page: null });

    // An edit, and the session ends before the scheduler's 400 ms are up; the frame's clean-up
    // runs before the workspace's.
    session.api.renameDevice("cam1", "Ingresso");
    addZone("Sala");
    setLocalDataOwner(null);
    endWithOpenProject({ unbindSaving: unbindPersistence, endProjectHydration, clearGeometryCache: () => {} });
    workspaceUnbinds();
    expect(currentHydration().projectId).toBeNull();
    await vi.advanceTimersByTimeAsync(0);

    // Signed in again: the edit is there.
    setLocalDataOwner("user-a");
    const saved = await loadProjectBundle(id);
    expect(saved?.devices.find((device) => device.id === "cam1")?.label).toBe("Ingresso");
    expect(saved?.zones.map((zone) => zone.name)).toEqual(["Sala"]);
  });
});
