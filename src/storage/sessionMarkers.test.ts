import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLocalDataOwner } from "./localDataOwner";
import {
  createSessionMarkers,
  SESSION_MARKERS_KEY,
  TAB_ID_KEY,
  type SessionMarkerEnvironment,
  type SessionMarkers,
} from "./sessionMarkers";
import { MemoryStorage } from "./testing/fakes";

const SECOND = 1_000;
const DAY = 86_400_000;

// One browser profile: local storage shared by its tabs, session storage per tab.
let local: MemoryStorage;
let tabs: SessionMarkers[];

function openTab(session = new MemoryStorage(), extra: SessionMarkerEnvironment = {}): { tab: SessionMarkers; session: MemoryStorage } {
  const tab = createSessionMarkers({ localStorage: local, sessionStorage: session, ...extra });
  tabs.push(tab);
  return { tab, session };
}

const stored = () => JSON.parse(local.getItem(SESSION_MARKERS_KEY) ?? "{}") as Record<string, Record<string, unknown>>;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2025, 0, 1));
  local = new MemoryStorage();
  tabs = [];
  setLocalDataOwner("user-a");
});

afterEach(() => {
  for (const tab of tabs) tab.dispose();
  setLocalDataOwner(null);
  vi.useRealTimers();
});

describe("session markers", () => {
  it("removes the marker of a project closed with everything saved", () => {
    const { tab } = openTab();
    tab.openSessionMarker("proj-1", "Villa");
    tab.markSessionEdited();
    vi.advanceTimersByTime(400);
    tab.markSessionSaved();
    tab.closeSessionMarker();
    expect(local.getItem(SESSION_MARKERS_KEY)).toBeNull();
  });

  it("lists a tab that ended with an edit after its last save once it has not beaten for 30 s", () => {
    const { tab: crashed } = openTab();
    const { tab: other } = openTab();
    crashed.openSessionMarker("proj-1", "Villa");
    crashed.markSessionSaved();
    vi.advanceTimersByTime(5 * SECOND);
    crashed.markSessionEdited();
    // The heartbeat keeps it alive for as long as the tab lives.
    vi.advanceTimersByTime(60 * SECOND);
    expect(other.listUncleanSessions()).toEqual([]);

    crashed.dispose();
    const lastBeat = stored()[crashed.tabId]!.beatAt as number;
    vi.setSystemTime(lastBeat + 30 * SECOND);
    expect(other.listUncleanSessions()).toEqual([]);
    vi.advanceTimersByTime(SECOND);
    expect(other.listUncleanSessions()).toEqual([
      expect.objectContaining({ tabId: crashed.tabId, projectId: "proj-1", name: "Villa", ownerUserId: "user-a" }),
    ]);
  });

  it("keeps a reloaded tab's marker as a dead copy, listed at once when it had unsaved edits", () => {
    const { tab: before, session } = openTab();
    before.openSessionMarker("proj-1", "Villa");
    before.markSessionEdited();
    const beatAt = Date.now();
    before.dispose();

    const { tab: after } = openTab(session);
    expect(after.tabId).toBe(before.tabId);
    expect(Object.keys(stored())).toEqual([`${before.tabId}:prev-${beatAt}`]);
    expect(after.listUncleanSessions()).toEqual([expect.objectContaining({ projectId: "proj-1", dead: true })]);
  });

  it("drops the dead copy of a reload whose edits were saved", () => {
    const { tab: before, session } = openTab();
    before.openSessionMarker("proj-1", "Villa");
    before.markSessionEdited();
    before.markSessionSaved();
    before.dispose();
    const { tab: after } = openTab(session);
    expect(after.listUncleanSessions()).toEqual([]);
    expect(local.getItem(SESSION_MARKERS_KEY)).toBeNull();
  });

  it("drops markers older than 7 days, keeps other accounts' markers unlisted, and lists the newest first", () => {
    const edited = (ago: number, owner: string) => {
      const at = Date.now() - ago;
      return { projectId: `p-${ago}`, ownerUserId: owner, name: "", openedAt: 0, editedAt: at, savedAt: null, beatAt: at };
    };
    const markers = {
      expired: edited(7 * DAY + 1, "user-a"),
      older: edited(2 * DAY, "user-a"),
      newer: edited(DAY, "user-a"),
      foreign: edited(DAY, "user-b"),
      junk: 5,
    };
    local.setItem(SESSION_MARKERS_KEY, JSON.stringify(markers));
    const { tab } = openTab();
    expect(tab.listUncleanSessions().map((session) => session.tabId)).toEqual(["newer", "older"]);
    expect(Object.keys(stored()).sort()).toEqual(["foreign", "newer", "older"]);

    tab.dismissSessionMarker("foreign");
    tab.dismissSessionMarker("older");
    expect(Object.keys(stored()).sort()).toEqual(["foreign", "newer"]);
    setLocalDataOwner(null);
    expect(tab.listUncleanSessions()).toEqual([]);
  });

  it("writes an edit anew when another tab dropped the open project's marker, and ignores updates after closing", () => {
    const { tab } = openTab();
    tab.openSessionMarker("proj-1", "Villa");
    local.removeItem(SESSION_MARKERS_KEY);
    tab.markSessionEdited();
    expect(stored()[tab.tabId]).toMatchObject({ projectId: "proj-1", editedAt: Date.now() });
    tab.closeSessionMarker();
    tab.markSessionSaved();
    expect(local.getItem(SESSION_MARKERS_KEY)).toBeNull();
  });

  it("reads the shared entry for the first edit after an open or save only, and keeps that edit in markers written anew", () => {
    const { tab } = openTab();
    const reads = vi.spyOn(local, "getItem");
    const writes = vi.spyOn(local, "setItem");
    const accesses = () => reads.mock.calls.length + writes.mock.calls.length;
    tab.openSessionMarker("proj-1", "Villa");
    tab.markSessionEdited();
    const firstEditAt = Date.now();
    const afterFirst = accesses();
    vi.advanceTimersByTime(SECOND);
    tab.markSessionEdited();
    tab.markSessionEdited();
    expect(accesses()).toBe(afterFirst);
    expect(stored()[tab.tabId]).toMatchObject({ editedAt: firstEditAt });

    // Another tab drops the marker: the heartbeat writes it again with the unsaved edit.
    local.removeItem(SESSION_MARKERS_KEY);
    vi.advanceTimersByTime(10 * SECOND);
    expect(stored()[tab.tabId]).toMatchObject({ projectId: "proj-1", editedAt: firstEditAt, savedAt: null });

    tab.markSessionSaved();
    vi.advanceTimersByTime(SECOND);
    tab.markSessionEdited();
    expect(stored()[tab.tabId]).toMatchObject({ editedAt: Date.now() });
    expect(Date.now()).toBeGreaterThan(firstEditAt);

    // After a close and a new open the first edit is written again.
    tab.closeSessionMarker();
    tab.openSessionMarker("proj-2", "Ufficio");
    tab.markSessionEdited();
    expect(stored()[tab.tabId]).toMatchObject({ projectId: "proj-2", editedAt: Date.now() });
  });

  it("closes a saved marker on page hide and opens it again when the page returns from the cache", () => {
    const page = new EventTarget();
    const { tab } = openTab(new MemoryStorage(), { pageEvents: page });
    const pageShow = (persisted: boolean) => page.dispatchEvent(Object.assign(new Event("pageshow"), { persisted }));
    tab.openSessionMarker("proj-1", "Villa");
    page.dispatchEvent(new Event("pagehide"));
    expect(stored()).toEqual({});
    pageShow(true);
    expect(stored()[tab.tabId]).toMatchObject({ projectId: "proj-1", name: "Villa" });

    tab.markSessionEdited();
    page.dispatchEvent(new Event("pagehide"));
    expect(stored()[tab.tabId]).toMatchObject({ editedAt: Date.now() });
  });

  it("never fails on unreadable or refusing storage", () => {
    local.setItem(SESSION_MARKERS_KEY, "{broken");
    const refusing = Object.assign(new MemoryStorage(), {
      setItem: () => {
        throw new DOMException("full", "QuotaExceededError");
      },
      getItem: () => {
        throw new DOMException("denied", "SecurityError");
      },
    });
    const { tab } = openTab();
    expect(tab.listUncleanSessions()).toEqual([]);
    const broken = createSessionMarkers({ localStorage: refusing, sessionStorage: refusing });
    tabs.push(broken);
    expect(broken.tabId).toMatch(/^tab-[0-9a-z]{1,8}$/);
    expect(() => {
      broken.openSessionMarker("p", "n");
      broken.markSessionEdited();
      broken.closeSessionMarker();
    }).not.toThrow();
    expect(broken.listUncleanSessions()).toEqual([]);
  });

  it("keeps the tab id in session storage", () => {
    const { tab, session } = openTab();
    expect(session.getItem(TAB_ID_KEY)).toBe(tab.tabId);
  });
});
