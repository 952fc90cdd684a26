import { describe, expect, it, vi } from "vitest";
import { emptyProjectBundle } from "../model/bundle";
import { createMutationBus } from "../provider/mutationBus";
import { progressDisplay } from "./display";
import { classifyUpdateFailure } from "./failure";
import { normalizeUpdatePrefs } from "./prefs";
import { MAX_NOTES_BLOCKS, parseReleaseNotes } from "./releaseNotes";
import { applyUpdateEvent, initialUpdateState, type UpdateEvent, type UpdateState } from "./state";
import { compareVersions } from "./version";
import { acknowledgeWhatsNew, readWhatsNew, storePendingNotes, takeWhatsNew, WHATS_NEW_KEY } from "./whatsNew";
import { workAtRisk } from "./workAtRisk";

const OFFER = { version: "1.2.5", notes: "Novità", date: "2026-12-01T10:00:00Z" };

function at(state: UpdateState["state"], extra: Partial<UpdateState> = {}): UpdateState {
  return { ...initialUpdateState(true), state, ...extra };
}

describe("update transitions", () => {
  const checked = (available: boolean): UpdateEvent => ({
    type: "checked",
    available,
    currentVersion: "1.2.4",
    version: available ? "1.2.5" : undefined,
    notes: available ? null : undefined,
    date: null,
    at: "2026-12-17T10:00:00.000Z",
  });
  const failedDownloading = at("failed", { available: OFFER, error: { kind: "offline", message: "x", during: "downloading" } });
  const failedChecking = at("failed", { available: OFFER, error: { kind: "offline", message: "x", during: "checking" } });

  it.each<[string, UpdateState, UpdateEvent, Partial<UpdateState> | "unchanged"]>([
    ["a check from idle", at("idle"), { type: "check", auto: true }, { state: "checking", auto: true, error: null }],
    ["a check after a failure clears the error", failedDownloading, { type: "check", auto: false }, { state: "checking", error: null }],
    ["a check while checking", at("checking"), { type: "check", auto: false }, { state: "checking" }],
    ["no check in the browser", initialUpdateState(false), { type: "check", auto: false }, "unchanged"],
    ["no check while downloading", at("downloading"), { type: "check", auto: false }, "unchanged"],
    ["no check while installing", at("installing"), { type: "check", auto: false }, "unchanged"],
    ["no check once installed", at("ready-to-restart"), { type: "check", auto: false }, "unchanged"],
    ["an offer", at("checking"), checked(true), { state: "available", available: { version: "1.2.5", notes: "", date: null }, currentVersion: "1.2.4", checkedAt: "2026-12-17T10:00:00.000Z" }],
    ["nothing newer", at("checking", { available: OFFER }), checked(false), { state: "up-to-date", available: null, currentVersion: "1.2.4" }],
    ["an answer nobody waits for", at("idle"), checked(true), "unchanged"],
    ["download of an offer", at("available", { available: OFFER }), { type: "download" }, { state: "downloading", progress: { downloaded: 0, total: null } }],
    ["download again after a failed one", failedDownloading, { type: "download" }, { state: "downloading", error: null }],
    ["no download after a failed check", failedChecking, { type: "download" }, "unchanged"],
    ["no second download while one runs", at("downloading", { available: OFFER, progress: { downloaded: 5, total: 9 } }), { type: "download" }, "unchanged"],
    ["no download without an offer", at("up-to-date"), { type: "download" }, "unchanged"],
    ["progress", at("downloading"), { type: "progress", downloaded: 10, total: 100 }, { progress: { downloaded: 10, total: 100 } }],
    ["progress of unknown size", at("downloading"), { type: "progress", downloaded: 10, total: 0 }, { progress: { downloaded: 10, total: null } }],
    ["progress after a failure", failedDownloading, { type: "progress", downloaded: 10, total: 100 }, "unchanged"],
    ["installing", at("downloading"), { type: "installing" }, { state: "installing" }],
    ["installing out of turn", at("available"), { type: "installing" }, "unchanged"],
    ["installed", at("installing"), { type: "installed" }, { state: "ready-to-restart" }],
    ["installed straight from the download", at("downloading"), { type: "installed" }, { state: "ready-to-restart" }],
    ["installed out of turn", at("failed"), { type: "installed" }, "unchanged"],
    ["a failure remembers where", at("installing", { available: OFFER }), { type: "failed", kind: "signature", message: "m" }, { state: "failed", available: OFFER, error: { kind: "signature", message: "m", during: "installing" } }],
  ])("%s", (_name, from, event, expected) => {
    const next = applyUpdateEvent(from, event);
    if (expected === "unchanged") expect(next).toBe(from);
    else expect(next).toMatchObject(expected);
  });
});

describe("update failure classes", () => {
  it.each<[string, unknown, boolean, string, string | RegExp]>([
    ["the browser offline", "anything", true, "offline", "Impossibile contattare il server degli aggiornamenti. Controlla la connessione e riprova."],
    ["a request that was not sent", "error sending request: the server's certificate is not trusted", false, "offline", /^Impossibile contattare/],
    ["a wrong host name", "error sending request: the server's certificate is not valid for the host name 127.0.0.1", false, "offline", /^Impossibile contattare/],
    ["a time-out written apart", "Time out", false, "offline", /^Impossibile contattare/],
    ["a dns failure", "could not look up host (DNS)", false, "offline", /^Impossibile contattare/],
    ["a signature", "the update's signature does not match the downloaded file", false, "signature", /^Aggiornamento rifiutato: la firma non è valida/],
    ["another key", "made with key A, not with the updater's public key B", false, "signature", /^Aggiornamento rifiutato/],
    ["a release json in any case", "Could Not Fetch A Valid RELEASE JSON from the remote", false, "metadata", "Nessuna informazione di aggiornamento disponibile al momento sul canale stabile."],
    ["a 404", "the update package was not found on the server (404)", false, "metadata", /^Nessuna informazione/],
    ["a refused write", "the update could not be installed beside the program: Permission denied", false, "permission", /^Il sistema non ha permesso/],
    ["a read-only folder", "…: Read-only file system", false, "permission", /^Il sistema non ha permesso/],
    ["denied", "access denied", false, "permission", /^Il sistema non ha permesso/],
    ["anything else", new Error("disk on fire"), false, "unknown", "Aggiornamento non riuscito: disk on fire. La versione attuale resta in uso."],
    ["nothing at all", undefined, false, "unknown", "Aggiornamento non riuscito: errore sconosciuto. La versione attuale resta in uso."],
    ["a long text, cut", "x".repeat(300), false, "unknown", `Aggiornamento non riuscito: ${"x".repeat(200)}. La versione attuale resta in uso.`],
  ])("%s", (_name, error, offline, kind, message) => {
    const found = classifyUpdateFailure(error, offline);
    expect(found.kind).toBe(kind);
    if (typeof message === "string") expect(found.message).toBe(message);
    else expect(found.message).toMatch(message);
  });
});

describe("versions for what is new", () => {
  it.each([
    ["1.2.10", "1.2.9", 1],
    ["1.3.0-beta.1", "1.3.0", -1],
    ["1.2.4", "1.2.4", 0],
    ["1.2", "1.2.0", 0],
    ["2.0.0", "10.0.0", -1],
    ["1.x.0", "1.0.0", 0],
  ])("%s against %s", (a, b, order) => {
    expect(compareVersions(a, b)).toBe(order);
    expect(compareVersions(b, a)).toBe(-order || 0);
  });
});

describe("release notes", () => {
  it("splits headings, bullets and paragraphs and drops markup", () => {
    const notes = "## Novità\r\n\r\n- **Cavi** più veloci\n* `Rack` nuovi\n• terzo\nUn <b>paragrafo</b> __sottolineato__\n#senza spazio\n";
    expect(parseReleaseNotes(notes)).toEqual([
      { kind: "heading", text: "Novità" },
      { kind: "bullet", text: "Cavi più veloci" },
      { kind: "bullet", text: "Rack nuovi" },
      { kind: "bullet", text: "terzo" },
      { kind: "paragraph", text: "Un paragrafo sottolineato" },
      { kind: "paragraph", text: "#senza spazio" },
    ]);
    expect(parseReleaseNotes("riga\n".repeat(500))).toHaveLength(MAX_NOTES_BLOCKS);
  });
});

class MapStorage {
  readonly values = new Map<string, string>();
  getItem(key: string) {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.values.set(key, value);
  }
}

describe("what is new after an update", () => {
  it("shows the stored notes of the installed version once", () => {
    const storage = new MapStorage();
    acknowledgeWhatsNew("1.2.3", storage);
    storePendingNotes("1.2.4", "- Novità", storage);
    expect(takeWhatsNew("1.2.4", storage)).toEqual({ version: "1.2.4", notes: "- Novità" });
    acknowledgeWhatsNew("1.2.4", storage);
    expect(takeWhatsNew("1.2.4", storage)).toBeNull();
    expect(readWhatsNew(storage)).toEqual({ acknowledgedVersion: "1.2.4" });
  });

  it.each<[string, string | null, string | null, object | null, string | undefined]>([
    ["no installed version", null, "1.2.3", null, "1.2.3"],
    ["a first run is acknowledged silently", "1.2.4", null, null, "1.2.4"],
    ["the acknowledged version", "1.2.4", "1.2.4", null, "1.2.4"],
    ["an older version after a newer one", "1.2.3", "1.2.4", null, "1.2.3"],
    ["a newer version without stored notes", "1.3.0", "1.2.4", { version: "1.3.0", notes: "" }, "1.2.4"],
  ])("%s", (_name, installed, acknowledged, shown, after) => {
    const storage = new MapStorage();
    if (acknowledged) acknowledgeWhatsNew(acknowledged, storage);
    expect(takeWhatsNew(installed, storage)).toEqual(shown);
    expect(readWhatsNew(storage).acknowledgedVersion).toBe(after);
  });

  it("reads a damaged record as empty and keeps notes within their limit", () => {
    const storage = new MapStorage();
    storage.setItem(WHATS_NEW_KEY, "{not json");
    expect(readWhatsNew(storage)).toEqual({});
    storePendingNotes("2.0.0", "n".repeat(30_000), storage);
    expect(readWhatsNew(storage).pendingNotes?.notes).toHaveLength(20_000);
  });
});

describe("update preferences", () => {
  it.each([
    [null, { v: 1, channel: "stable", autoCheck: true }],
    [{ v: 7, channel: "beta", autoCheck: "no" }, { v: 1, channel: "stable", autoCheck: true }],
    [{ channel: "stable", autoCheck: false }, { v: 1, channel: "stable", autoCheck: false }],
  ])("%j reads as %j", (raw, prefs) => {
    expect(normalizeUpdatePrefs(raw)).toEqual(prefs);
  });
});

describe("download progress", () => {
  it.each([
    [{ downloaded: 5 * 1_048_576, total: 20 * 1_048_576 }, 25, "25% · 5.0 MB di 20.0 MB"],
    [{ downloaded: 1_572_864, total: null }, null, "1.5 MB scaricati (dimensione totale non indicata dal server)"],
  ])("%j", (progress, percent, text) => {
    expect(progressDisplay(progress, "en")).toEqual({ percent, text });
  });
});

describe("work at risk before a restart", () => {
  const quiet = { syncState: () => ({ status: "local-only", cloudProjectId: null, cloudRevision: null }) as const, outboxState: () => ({ status: "idle", pendingRevisions: 0, waits: 0 }) as const };

  it("blocks on the write that failed when the project was let go", async () => {
    const bus = createMutationBus({
      save: () => Promise.reject(new DOMException("disco pieno", "QuotaExceededError")),
      issueGrant: () => Object.freeze({ ownerUserId: "user-a" }),
      markers: { openSessionMarker: () => {}, markSessionEdited: () => {}, markSessionSaved: () => {}, closeSessionMarker: () => {} },
      notifyMutation: () => {},
    });
    bus.bindPersistence("proj-1", () => emptyProjectBundle());
    bus.notifyPersistentMutation();
    expect(workAtRisk({ ...quiet, localSaveError: bus.getLocalSaveError }).blocking).toBe(false);
    // Signed out elsewhere before the scheduler wrote: the last write goes out and fails.
    bus.unbindPersistence();
    await vi.waitFor(() => expect(bus.getLocalSaveError()).not.toBeNull());
    expect(workAtRisk({ ...quiet, localSaveError: bus.getLocalSaveError })).toEqual({
      blocking: true,
      localSaveError: "Spazio di archiviazione esaurito: libera spazio o esporta un backup .zunta.",
      cloudPending: false,
      conflict: false,
    });
    bus.dispose();
  });

  it.each<[string, string, number, number, boolean, boolean]>([
    ["nothing pending", "synced", 0, 0, false, false],
    ["unsent changes", "dirty", 0, 0, true, false],
    ["a conflict", "conflict", 0, 0, true, true],
    ["revisions in the outbox", "synced", 2, 0, true, false],
    ["a wait for a retry", "local-only", 0, 1, true, false],
  ])("%s only warns", (_name, status, pendingRevisions, waits, cloudPending, conflict) => {
    const report = workAtRisk({
      localSaveError: () => null,
      syncState: () => ({ status: status as never, cloudProjectId: "c", cloudRevision: 3 }),
      outboxState: () => ({ status: "idle", pendingRevisions, waits }),
    });
    expect(report).toEqual({ blocking: false, localSaveError: null, cloudPending, conflict });
  });
});
