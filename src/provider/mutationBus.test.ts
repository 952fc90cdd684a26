import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import { issueLocalWriteGrant, setLocalDataOwner, type LocalWriteGrant } from "../storage/localDataOwner";
import { createProject, installBrowserProjectStore, installMemoryProjectStore, loadProjectBundle, saveProjectBundle } from "../storage/projectStore";
import { createSessionMarkers, SESSION_MARKERS_KEY, type SessionMarkers } from "../storage/sessionMarkers";
import { MemoryStorage } from "../storage/testing/fakes";
import { createMutationBus, type BundleBuilder, type MutationBus, type MutationBusDependencies } from "./mutationBus";

const SECOND = 1_000;

// Saves that the test settles by hand, one record per write in the order they started.
interface PendingWrite {
  localId: string;
  bundle: ProjectBundle;
  grant: LocalWriteGrant | null;
  resolve(): void;
  reject(error: unknown): void;
}

const documentOf = (generation: number) => ({ ...emptyProjectBundle(), tricicloBlockSize: generation });

function manualBus(overrides: Partial<MutationBusDependencies> = {}) {
  const writes: PendingWrite[] = [];
  const markers = { openSessionMarker: vi.fn(), markSessionEdited: vi.fn(), markSessionSaved: vi.fn(), closeSessionMarker: vi.fn() };
  const notifyMutation = vi.fn();
  const grant = Object.freeze({ ownerUserId: "user-a" });
  const bus = createMutationBus({
    save: (localId, bundle, given) => new Promise<void>((resolve, reject) => writes.push({ localId, bundle, grant: given, resolve, reject })),
    issueGrant: () => grant,
    markers,
    notifyMutation,
    ...overrides,
  });
  buses.push(bus);
  // The builder answers the document of the generation it was asked at.
  const bindCounting = (localId = "proj-1") => bus.bindPersistence(localId, () => documentOf(bus.getGeneration()));
  const mutate = (times = 1) => {
    for (let i = 0; i < times; i += 1) bus.notifyPersistentMutation();
  };
  return { bus, writes, markers, notifyMutation, grant, bindCounting, mutate };
}

let buses: MutationBus[] = [];
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2025, 0, 1));
});

afterEach(() => {
  for (const bus of buses) bus.dispose();
  buses = [];
  vi.useRealTimers();
});

describe("save scheduling", () => {
  it("writes once, 400 ms after the last of a burst of changes, the document of the latest one", async () => {
    const { bus, writes, bindCounting, mutate, notifyMutation, grant } = manualBus();
    bindCounting();
    for (let i = 0; i < 10; i += 1) {
      mutate();
      vi.advanceTimersByTime(39);
    }
    expect(writes).toHaveLength(0);
    expect(bus.getPersistenceState()).toEqual({ localId: "proj-1", unsaved: true, saving: false, failed: false });
    vi.advanceTimersByTime(400 - 39 - 1);
    expect(writes).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(writes.map((w) => [w.localId, w.bundle.tricicloBlockSize, w.grant])).toEqual([["proj-1", 10, grant]]);
    expect(bus.getPersistenceState()).toEqual({ localId: "proj-1", unsaved: false, saving: true, failed: false });
    expect(notifyMutation).toHaveBeenLastCalledWith(10, "proj-1");

    writes[0]!.resolve();
    await settle();
    expect(bus.getPersistenceState()).toEqual({ localId: "proj-1", unsaved: false, saving: false, failed: false });
    vi.advanceTimersByTime(60 * SECOND);
    expect(writes).toHaveLength(1);
  });

  it("writes again after a change made while a write is in flight, and stays saving until both settle", async () => {
    const { bus, writes, bindCounting, mutate, markers } = manualBus();
    bindCounting();
    mutate();
    vi.advanceTimersByTime(400);
    mutate();
    vi.advanceTimersByTime(400);
    expect(writes.map((w) => w.bundle.tricicloBlockSize)).toEqual([1, 2]);
    writes[0]!.resolve();
    await settle();
    expect(bus.getPersistenceState().saving).toBe(true);
    // The older write covered generation 1 only: the session is not saved yet.
    expect(markers.markSessionSaved).not.toHaveBeenCalled();
    writes[1]!.resolve();
    await settle();
    expect(bus.getPersistenceState().saving).toBe(false);
    expect(markers.markSessionSaved).toHaveBeenCalledTimes(1);
  });

  it("flushes at once when the page is hidden or left", async () => {
    const page = { window: new EventTarget(), document: Object.assign(new EventTarget(), { visibilityState: "visible" }) };
    const { writes, bindCounting, mutate } = manualBus({ page });
    bindCounting();
    mutate();
    page.document.dispatchEvent(new Event("visibilitychange"));
    expect(writes).toHaveLength(0);
    page.document.visibilityState = "hidden";
    page.document.dispatchEvent(new Event("visibilitychange"));
    expect(writes).toHaveLength(1);
    mutate();
    page.window.dispatchEvent(new Event("pagehide"));
    expect(writes).toHaveLength(2);
    vi.advanceTimersByTime(400);
    expect(writes).toHaveLength(2);
  });

  it("waits for the next change while the builder answers null (saving blocked)", () => {
    let blocked = true;
    const { bus, writes, mutate } = manualBus();
    bus.bindPersistence("proj-1", () => (blocked ? null : documentOf(bus.getGeneration())));
    mutate();
    vi.advanceTimersByTime(400);
    expect(writes).toHaveLength(0);
    expect(bus.getPersistenceState()).toMatchObject({ unsaved: true, failed: false });
    blocked = false;
    vi.advanceTimersByTime(60 * SECOND);
    expect(writes).toHaveLength(0);
    mutate();
    vi.advanceTimersByTime(400);
    expect(writes).toHaveLength(1);
  });

  it("does nothing while unbound, and starts every binding from generation 0 without the old error", async () => {
    const { bus, writes, mutate, notifyMutation, bindCounting } = manualBus();
    mutate(3);
    bus.retryLocalSaveNow();
    vi.advanceTimersByTime(400);
    expect(writes).toHaveLength(0);
    expect(notifyMutation).not.toHaveBeenCalled();
    expect(bus.getGeneration()).toBe(0);

    bindCounting("proj-1");
    mutate();
    vi.advanceTimersByTime(400);
    writes[0]!.reject(new Error("boom"));
    await settle();
    expect(bus.getLocalSaveError()?.message).toBe("boom");
    bindCounting("proj-2");
    expect(bus.getGeneration()).toBe(0);
    expect(bus.getPersistenceState()).toEqual({ localId: "proj-2", unsaved: false, saving: false, failed: false });
    // The first binding's retry is gone with it.
    vi.advanceTimersByTime(10 * SECOND);
    expect(writes).toHaveLength(1);
  });
});

describe("failed saves", () => {
  it("retries after 5, 15, 60, 300 and 300 s, and a retry now starts the ladder again", async () => {
    const { bus, writes, bindCounting, mutate } = manualBus();
    bindCounting();
    mutate();
    vi.advanceTimersByTime(400);
    const failLast = async () => {
      writes.at(-1)!.reject(new DOMException("The quota has been exceeded.", "QuotaExceededError"));
      await settle();
    };
    const retriesAfter = async (seconds: number) => {
      await failLast();
      const before = writes.length;
      vi.advanceTimersByTime(seconds * SECOND - 1);
      expect(writes, `nothing before ${seconds} s`).toHaveLength(before);
      vi.advanceTimersByTime(1);
      expect(writes, `a retry at ${seconds} s`).toHaveLength(before + 1);
    };
    for (const seconds of [5, 15, 60, 300, 300]) await retriesAfter(seconds);

    await failLast();
    expect(bus.getLocalSaveError()).toEqual({
      message: "Spazio di archiviazione esaurito: libera spazio o esporta un backup .zunta.",
      at: new Date().toISOString(),
    });
    // Taken back: the change is unsaved again.
    expect(bus.getPersistenceState()).toEqual({ localId: "proj-1", unsaved: true, saving: false, failed: true });
    bus.retryLocalSaveNow();
    expect(writes).toHaveLength(7);
    await retriesAfter(5);
  });

  it("keeps the error until a later save succeeds", async () => {
    const { bus, writes, bindCounting, mutate } = manualBus();
    const listener = vi.fn();
    bus.subscribeLocalSave(listener);
    bindCounting();
    mutate();
    vi.advanceTimersByTime(400);
    writes[0]!.reject({});
    await settle();
    expect(bus.getLocalSaveError()?.message).toBe("Salvataggio locale non riuscito.");
    listener.mockClear();
    mutate();
    vi.advanceTimersByTime(400);
    expect(bus.getLocalSaveError()).not.toBeNull();
    writes[1]!.resolve();
    await settle();
    expect(bus.getLocalSaveError()).toBeNull();
    expect(bus.getPersistenceState()).toEqual({ localId: "proj-1", unsaved: false, saving: false, failed: false });
    expect(listener).toHaveBeenCalled();
    // The retry pending from the failure finds nothing to save.
    vi.advanceTimersByTime(10 * SECOND);
    expect(writes).toHaveLength(2);
  });

  it("does not take back a generation that a newer write has claimed", async () => {
    const { bus, writes, bindCounting, mutate } = manualBus();
    bindCounting();
    mutate();
    vi.advanceTimersByTime(400);
    mutate();
    vi.advanceTimersByTime(400);
    writes[0]!.reject(new Error("first"));
    await settle();
    expect(bus.getPersistenceState()).toMatchObject({ unsaved: false, saving: true, failed: true });
    writes[1]!.resolve();
    await settle();
    expect(bus.getPersistenceState()).toEqual({ localId: "proj-1", unsaved: false, saving: false, failed: false });
  });

  it("counts a document that cannot be built as a failed save and retries it", async () => {
    let broken = true;
    const { bus, writes, mutate } = manualBus();
    bus.bindPersistence("proj-1", () => {
      if (broken) throw new TypeError("cannot read the racks");
      return documentOf(bus.getGeneration());
    });
    mutate();
    vi.advanceTimersByTime(400);
    expect(writes).toHaveLength(0);
    expect(bus.getLocalSaveError()?.message).toBe("cannot read the racks");
    expect(bus.getPersistenceState()).toMatchObject({ unsaved: true, failed: true });
    vi.advanceTimersByTime(5 * SECOND);
    expect(writes).toHaveLength(0);
    broken = false;
    vi.advanceTimersByTime(15 * SECOND);
    expect(writes).toHaveLength(1);
    writes[0]!.resolve();
    await settle();
    expect(bus.getPersistenceState()).toEqual({ localId: "proj-1", unsaved: false, saving: false, failed: false });
  });

  it("ignores the outcome of a write made for an earlier binding", async () => {
    const { bus, writes, bindCounting, mutate, markers } = manualBus();
    bindCounting("proj-1");
    mutate();
    vi.advanceTimersByTime(400);
    bindCounting("proj-2");
    mutate();
    writes[0]!.reject(new Error("late failure"));
    await settle();
    expect(bus.getLocalSaveError()).toBeNull();
    expect(bus.getPersistenceState()).toEqual({ localId: "proj-2", unsaved: true, saving: false, failed: false });
    vi.advanceTimersByTime(400);
    expect(writes.map((w) => w.localId)).toEqual(["proj-1", "proj-2"]);
    writes[1]!.resolve();
    await settle();
    expect(markers.markSessionSaved).toHaveBeenCalledTimes(1);
  });
});

describe("the session marker", () => {
  it("is opened at binding, edited at every change, and saved only when the latest change was written", async () => {
    const { bus, writes, markers, mutate } = manualBus();
    bus.bindPersistence("proj-1", () => documentOf(bus.getGeneration()), "Villa");
    expect(markers.openSessionMarker).toHaveBeenCalledWith("proj-1", "Villa");
    mutate();
    vi.advanceTimersByTime(400);
    mutate(2);
    expect(markers.markSessionEdited).toHaveBeenCalledTimes(3);
    // The write of generation 1 ends after generation 3 exists: the session stays unsaved.
    writes[0]!.resolve();
    await settle();
    expect(markers.markSessionSaved).not.toHaveBeenCalled();
    vi.advanceTimersByTime(400);
    writes[1]!.resolve();
    await settle();
    expect(markers.markSessionSaved).toHaveBeenCalledTimes(1);
  });

  it("is closed at unbinding once the final write succeeded", async () => {
    const { bus, writes, markers, bindCounting, mutate } = manualBus();
    bindCounting();
    mutate();
    bus.unbindPersistence();
    expect(writes).toHaveLength(1);
    expect(bus.getPersistenceState()).toEqual({ localId: null, unsaved: false, saving: false, failed: false });
    await settle();
    expect(markers.closeSessionMarker).not.toHaveBeenCalled();
    writes[0]!.resolve();
    await settle();
    expect(markers.closeSessionMarker).toHaveBeenCalledTimes(1);
  });

  it("stays open when the final write fails, with the failure still in the save state", async () => {
    const { bus, writes, markers, bindCounting, mutate } = manualBus();
    bindCounting();
    mutate();
    bus.unbindPersistence();
    writes[0]!.reject(new DOMException("full", "QuotaExceededError"));
    await settle();
    expect(markers.closeSessionMarker).not.toHaveBeenCalled();
    expect(bus.getPersistenceState()).toEqual({ localId: null, unsaved: false, saving: false, failed: true });
    expect(bus.getLocalSaveError()?.message).toBe("Spazio di archiviazione esaurito: libera spazio o esporta un backup .zunta.");
    // Nothing is bound any more: no retry.
    vi.advanceTimersByTime(400 * SECOND);
    expect(writes).toHaveLength(1);
  });

  it("stays open when a change is left unsaved at unbinding, and is not closed once another project is bound", async () => {
    const blocked = manualBus();
    blocked.bus.bindPersistence("proj-1", () => null);
    blocked.mutate();
    blocked.bus.unbindPersistence();
    await settle();
    expect(blocked.markers.closeSessionMarker).not.toHaveBeenCalled();

    const { bus, writes, markers, bindCounting, mutate } = manualBus();
    bindCounting("proj-1");
    mutate();
    bus.unbindPersistence();
    bindCounting("proj-2");
    writes[0]!.resolve();
    await settle();
    expect(markers.closeSessionMarker).not.toHaveBeenCalled();
  });

  it("is closed at once when nothing changed", async () => {
    const { bus, writes, markers, bindCounting } = manualBus();
    bindCounting();
    bus.unbindPersistence();
    await settle();
    expect(writes).toHaveLength(0);
    expect(markers.closeSessionMarker).toHaveBeenCalledTimes(1);
  });
});

// The scheduler over the real project store (in memory) and real session markers: what another
// tab of the same browser sees after this one closed a project.
describe("with the project store and another tab", () => {
  let local: MemoryStorage;
  let tabs: SessionMarkers[];
  let failing: Error | null = null;

  const openTab = () => {
    const tab = createSessionMarkers({ localStorage: local, sessionStorage: new MemoryStorage() });
    tabs.push(tab);
    return tab;
  };

  function storeBus(tab: SessionMarkers) {
    const bus = createMutationBus({
      save: (localId, bundle, grant) => (failing ? Promise.reject(failing) : saveProjectBundle(localId, bundle, grant)),
      issueGrant: issueLocalWriteGrant,
      markers: tab,
      notifyMutation: () => {},
    });
    buses.push(bus);
    return bus;
  }

  beforeEach(() => {
    installMemoryProjectStore();
    local = new MemoryStorage();
    tabs = [];
    failing = null;
    setLocalDataOwner("user-a");
  });

  afterEach(() => {
    for (const tab of tabs) tab.dispose();
    installBrowserProjectStore();
    setLocalDataOwner(null);
  });

  async function openAndEdit(bus: MutationBus, build: BundleBuilder) {
    const id = await createProject("Villa");
    bus.bindPersistence(id, build, "Villa");
    bus.notifyPersistentMutation();
    return id;
  }

  it("stores the latest document and leaves no marker when the project closes saved", async () => {
    const tab = openTab();
    const bus = storeBus(tab);
    const id = await openAndEdit(bus, () => documentOf(bus.getGeneration() * 10));
    bus.notifyPersistentMutation();
    await vi.advanceTimersByTimeAsync(400);
    expect((await loadProjectBundle(id))?.tricicloBlockSize).toBe(20);
    bus.unbindPersistence();
    await settle();
    expect(local.getItem(SESSION_MARKERS_KEY)).toBeNull();
  });

  it("keeps the marker of a project closed while its last save failed, listed by another tab after 30 s", async () => {
    const tab = openTab();
    const other = openTab();
    const bus = storeBus(tab);
    const id = await openAndEdit(bus, () => documentOf(7));
    failing = new DOMException("full", "QuotaExceededError");
    bus.unbindPersistence();
    await settle();
    expect(bus.getPersistenceState().failed).toBe(true);
    expect((await loadProjectBundle(id))?.tricicloBlockSize).toBe(50);

    // The tab goes away without closing anything else.
    tab.dispose();
    expect(other.listUncleanSessions()).toEqual([]);
    await vi.advanceTimersByTimeAsync(31 * SECOND);
    expect(other.listUncleanSessions()).toEqual([expect.objectContaining({ tabId: tab.tabId, projectId: id, name: "Villa", ownerUserId: "user-a" })]);
  });

  it("fails every save of a binding made while nobody was signed in", async () => {
    const tab = openTab();
    const bus = storeBus(tab);
    const id = await createProject("Villa");
    setLocalDataOwner(null);
    bus.bindPersistence(id, () => documentOf(1));
    setLocalDataOwner("user-a");
    bus.notifyPersistentMutation();
    await vi.advanceTimersByTimeAsync(400);
    expect(bus.getLocalSaveError()?.message).toBe("Nessun account attivo: i dati locali di questo dispositivo non sono disponibili.");
    expect((await loadProjectBundle(id))?.tricicloBlockSize).toBe(50);
  });
});
