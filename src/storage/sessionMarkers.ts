// Session markers: each tab notes in local storage which project it has open, when it was last
// edited and saved, and beats every 10 s while it lives. A later start (in any tab) finds the
// sessions that ended with an edit after their last save and offers to check those projects.
import { randomBase36 } from "../model/ids";
import { isRecord } from "../model/records";
import { pageValue } from "../platform/pageValues";
import { getLocalDataOwner } from "./localDataOwner";

export const SESSION_MARKERS_KEY = "zunta-session-markers";
export const TAB_ID_KEY = "zunta-tab-id";
export const SESSION_HEARTBEAT_MS = 10_000;
/** A marker that beat within this is a tab still open. */
export const SESSION_ALIVE_MS = 30_000;
export const SESSION_MARKER_EXPIRY_MS = 604_800_000;

export interface SessionMarker {
  projectId: string;
  ownerUserId: string | null;
  name: string;
  openedAt: number;
  editedAt: number | null;
  savedAt: number | null;
  beatAt: number;
  /** On the copy of a marker left by an earlier load of the same tab. */
  dead?: true;
}

export interface UncleanSession extends SessionMarker {
  tabId: string;
}

type WebStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

interface PageEvents {
  addEventListener(type: string, listener: (event: Event) => void): void;
  removeEventListener(type: string, listener: (event: Event) => void): void;
}

export interface SessionMarkerEnvironment {
  localStorage?: WebStorage | null;
  sessionStorage?: WebStorage | null;
  /** Where `pagehide` and `pageshow` arrive; none in tests that do not need them. */
  pageEvents?: PageEvents | null;
}

export interface SessionMarkers {
  readonly tabId: string;
  openSessionMarker(projectId: string, name?: string | null): void;
  markSessionEdited(): void;
  markSessionSaved(): void;
  closeSessionMarker(): void;
  listUncleanSessions(): UncleanSession[];
  dismissSessionMarker(tabId: string): void;
  /** Stops the heartbeat and the page listeners. */
  dispose(): void;
}

type Markers = Record<string, SessionMarker>;

const isMarker = (value: unknown): value is SessionMarker =>
  isRecord(value) && typeof value.projectId === "string" && typeof value.beatAt === "number";

export function hasUnsavedEdit(marker: SessionMarker): boolean {
  return marker.editedAt !== null && (marker.savedAt === null || marker.savedAt < marker.editedAt);
}

function tabIdFrom(session: WebStorage | null): string {
  const fresh = () => `tab-${randomBase36(8)}`;
  try {
    const stored = session?.getItem(TAB_ID_KEY);
    if (stored) return stored;
    const id = fresh();
    session?.setItem(TAB_ID_KEY, id);
    return id;
  } catch {
    // Without session storage every load is a tab of its own.
    return fresh();
  }
}

export function createSessionMarkers(environment: SessionMarkerEnvironment): SessionMarkers {
  const local = environment.localStorage ?? null;
  const tabId = tabIdFrom(environment.sessionStorage ?? null);
  let project: { projectId: string; name: string } | null = null;
  let heartbeat: ReturnType<typeof setInterval> | null = null;
  // The project whose marker page hide closed, to open again if the page comes back from the cache.
  let hiddenProject: { projectId: string; name: string } | null = null;
  // When this page's first edit since its last save, open or close was marked: later edits change
  // nothing another start would read, so they skip reading and rewriting the shared entry.
  let pendingEditAt: number | null = null;

  // Markers are a convenience: unreadable storage counts as none and failed writes are dropped.
  const read = (): Markers => {
    try {
      const parsed: unknown = JSON.parse(local?.getItem(SESSION_MARKERS_KEY) ?? "{}");
      if (!isRecord(parsed)) return {};
      return Object.fromEntries(Object.entries(parsed).filter(([, marker]) => isMarker(marker))) as Markers;
    } catch {
      return {};
    }
  };
  const write = (markers: Markers) => {
    try {
      if (Object.keys(markers).length === 0) local?.removeItem(SESSION_MARKERS_KEY);
      else local?.setItem(SESSION_MARKERS_KEY, JSON.stringify(markers));
    } catch {
      // Full or refused storage: the notice may then miss this session.
    }
  };

  const freshMarker = (open: { projectId: string; name: string }, now: number): SessionMarker => ({
    projectId: open.projectId,
    ownerUserId: getLocalDataOwner(),
    name: open.name,
    openedAt: now,
    editedAt: null,
    savedAt: null,
    beatAt: now,
  });

  // An update of a marker that is gone (another tab may drop one that looked dead) writes it anew
  // while this tab has a project open; otherwise there is nothing to update.
  const touch = (patch: Partial<SessionMarker>) => {
    const markers = read();
    const now = Date.now();
    const current = markers[tabId] ?? (project ? freshMarker(project, now) : null);
    if (!current) return;
    // Every write, the heartbeat's too, carries this page's unsaved edit: a marker written anew
    // or one whose edit write failed still shows it.
    const pending = pendingEditAt === null ? {} : { editedAt: pendingEditAt };
    markers[tabId] = { ...current, beatAt: now, ...pending, ...patch };
    write(markers);
  };

  const stopHeartbeat = () => {
    if (heartbeat !== null) clearInterval(heartbeat);
    heartbeat = null;
  };

  const api: SessionMarkers = {
    tabId,
    openSessionMarker(projectId, name) {
      project = { projectId, name: name ?? "" };
      hiddenProject = null;
      pendingEditAt = null;
      const markers = read();
      markers[tabId] = freshMarker(project, Date.now());
      write(markers);
      stopHeartbeat();
      heartbeat = setInterval(() => touch({}), SESSION_HEARTBEAT_MS);
    },
    markSessionEdited() {
      if (pendingEditAt !== null) return;
      const now = Date.now();
      touch({ editedAt: now });
      // Only with a project open does the touch leave a marker to keep up to date.
      if (project) pendingEditAt = now;
    },
    markSessionSaved() {
      pendingEditAt = null;
      touch({ savedAt: Date.now() });
    },
    closeSessionMarker() {
      stopHeartbeat();
      project = null;
      pendingEditAt = null;
      const markers = read();
      if (!(tabId in markers)) return;
      delete markers[tabId];
      write(markers);
    },
    listUncleanSessions() {
      const markers = read();
      const now = Date.now();
      const owner = getLocalDataOwner();
      const unclean: UncleanSession[] = [];
      let dropped = false;
      for (const [id, marker] of Object.entries(markers)) {
        if (id === tabId) continue;
        const age = now - marker.beatAt;
        if (age > SESSION_MARKER_EXPIRY_MS || (!hasUnsavedEdit(marker) && (marker.dead || age > SESSION_ALIVE_MS))) {
          delete markers[id];
          dropped = true;
          continue;
        }
        const alive = !marker.dead && age <= SESSION_ALIVE_MS;
        if (!alive && owner !== null && marker.ownerUserId === owner) unclean.push({ ...marker, tabId: id });
      }
      if (dropped) write(markers);
      return unclean.sort((a, b) => b.beatAt - a.beatAt);
    },
    dismissSessionMarker(id) {
      const markers = read();
      const owner = getLocalDataOwner();
      const marker = markers[id];
      if (!marker || owner === null || marker.ownerUserId !== owner) return;
      delete markers[id];
      write(markers);
    },
    dispose() {
      stopHeartbeat();
      environment.pageEvents?.removeEventListener("pagehide", onPageHide);
      environment.pageEvents?.removeEventListener("pageshow", onPageShow);
    },
  };

  function onPageHide(): void {
    const marker = read()[tabId];
    if (!project || !marker || hasUnsavedEdit(marker)) return;
    const remembered = project;
    api.closeSessionMarker();
    hiddenProject = remembered;
  }

  function onPageShow(event: Event): void {
    const restored = (event as PageTransitionEvent).persisted && hiddenProject;
    if (restored) api.openSessionMarker(restored.projectId, restored.name);
    hiddenProject = null;
  }

  // A marker under this tab's id is what this tab left before it was reloaded: keep it as a dead
  // copy, which the notice lists at once when it had unsaved edits.
  const markers = read();
  const previous = markers[tabId];
  if (previous) {
    delete markers[tabId];
    markers[`${tabId}:prev-${previous.beatAt}`] = { ...previous, dead: true };
    write(markers);
  }
  environment.pageEvents?.addEventListener("pagehide", onPageHide);
  environment.pageEvents?.addEventListener("pageshow", onPageShow);
  return api;
}

const page = createSessionMarkers({
  localStorage: pageValue(() => globalThis.localStorage),
  sessionStorage: pageValue(() => globalThis.sessionStorage),
  pageEvents: typeof globalThis.addEventListener === "function" ? globalThis : null,
});

export const openSessionMarker = (projectId: string, name?: string | null): void => page.openSessionMarker(projectId, name);
export const markSessionEdited = (): void => page.markSessionEdited();
export const markSessionSaved = (): void => page.markSessionSaved();
export const closeSessionMarker = (): void => page.closeSessionMarker();
export const listUncleanSessions = (): UncleanSession[] => page.listUncleanSessions();
export const dismissSessionMarker = (tabId: string): void => page.dismissSessionMarker(tabId);
