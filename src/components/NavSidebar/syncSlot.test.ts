import { describe, expect, it } from "vitest";
import type { SyncStatus } from "../../provider/syncState";
import type { MergeState } from "../../sync/mergeEngine";
import { navGroups, phoneOtherViews, readNavCollapsed, writeNavCollapsed, type FlagStorage } from "./navItems";
import { conflictText, dialogConditions, dialogStillApplies, dialogToOpen, syncSlotView, type SyncSlotInput } from "./syncSlot";

function input(status: SyncStatus, fields: Partial<SyncSlotInput> = {}, sync: Partial<SyncSlotInput["sync"]> = {}): SyncSlotInput {
  return {
    sync: { status, lastError: null, errorKind: null, remoteNewer: false, ...sync },
    outbox: { status: "idle", pendingRevisions: 0, pendingAudit: 0, lastError: null, lastErrorKind: null },
    savingBlocked: false,
    merge: "idle",
    localSaveError: null,
    ...fields,
  };
}

describe("the status slot", () => {
  it.each<[string, SyncSlotInput, { text: string; tone: string; retry: string | null; newer: boolean; opens?: string | null }]>([
    ["a local project", input("local-only"), { text: "Salvato in locale", tone: "neutral", retry: null, newer: false }],
    ["unsent changes", input("dirty"), { text: "Modifiche in attesa di invio", tone: "warn", retry: "sync-now", newer: false }],
    ["synced", input("synced"), { text: "Sincronizzato", tone: "ok", retry: null, newer: false }],
    ["a technician", input("read-only"), { text: "Cloud — sola lettura", tone: "neutral", retry: null, newer: false }],
    [
      "a refused save",
      input("error", {}, { errorKind: "forbidden", lastError: "permission denied" }),
      {
        text: "Sincronizzazione non riuscita: Accesso al progetto cloud revocato, ridotto o progetto eliminato. Nulla viene ricreato: il lavoro resta su questo dispositivo e puoi esportare un backup .zunta.",
        tone: "bad",
        retry: "sync-now",
        newer: false,
      },
    ],
    ["a failed local save", input("synced", { localSaveError: { message: "quota" } }), { text: "Salvataggio locale non riuscito: quota", tone: "bad", retry: "retry", newer: false }],
    ["an upload queue waiting", input("synced", { outbox: { status: "blocked", pendingRevisions: 1, pendingAudit: 0, lastError: "x", lastErrorKind: "server" } }), { text: "Sincronizzazione non riuscita: x", tone: "bad", retry: "retry", newer: false }],
    // A newer version with changes unsent: a conflict to choose, never "sync now".
    ["a newer version over unsent changes", input("dirty", {}, { remoteNewer: true }), { text: "Conflitto — serve una scelta", tone: "bad", retry: null, newer: false, opens: "newer" }],
    ["a newer version, nothing unsent", input("synced", {}, { remoteNewer: true }), { text: "Sincronizzato", tone: "ok", retry: null, newer: true }],
    ["a conflict", input("conflict"), { text: "Conflitto — serve una scelta", tone: "bad", retry: null, newer: false, opens: "conflict" }],
  ])("%s", (_name, given, expected) => {
    const view = syncSlotView(given);
    expect({ text: view.text, tone: view.tone, retry: view.retry, newer: view.newerVersion }).toEqual({ text: expected.text, tone: expected.tone, retry: expected.retry, newer: expected.newer });
    if (expected.opens !== undefined) {
      expect(view.badgeOpens).toBe(expected.opens);
      expect(view.title).toBe("Apri la finestra di conflitto");
    }
  });

  it("pulses while syncing or merging, and titles the badge with text and detail", () => {
    expect(syncSlotView(input("synced", { merge: "rebasing" })).pulsing).toBe(true);
    expect(syncSlotView(input("offline")).title).toBe("Offline — salvato localmente — Le modifiche restano su questo dispositivo e vengono inviate appena la connessione torna.");
  });

  it("opens a dialog once per transition into its condition", () => {
    const steps: [SyncStatus, boolean, MergeState][] = [
      ["dirty", false, "idle"],
      ["dirty", true, "idle"],
      ["dirty", true, "idle"],
      ["conflict", true, "checking-merge"],
      ["conflict", true, "idle"],
      ["conflict", true, "idle"],
      ["synced", false, "idle"],
      ["conflict", false, "idle"],
    ];
    let previous = { conflict: false, newer: false };
    const opened = steps.map(([status, remoteNewer, merge]) => {
      const now = dialogConditions({ status, remoteNewer, lastError: null, errorKind: null }, merge);
      const open = dialogToOpen(previous, now);
      previous = now;
      return open;
    });
    expect(opened).toEqual([null, "newer", null, null, "conflict", null, null, "conflict"]);
  });

  it.each<[string, "conflict" | "newer", SyncStatus, boolean, boolean]>([
    ["a conflict, still there", "conflict", "conflict", false, true],
    ["a conflict, taken from the cloud elsewhere", "conflict", "synced", false, false],
    ["a conflict, then an edit", "conflict", "dirty", false, false],
    ["a newer version over unsent changes", "newer", "dirty", true, true],
    ["a newer version, merged in", "newer", "dirty", false, false],
    ["a newer version, nothing unsent any more", "newer", "synced", true, false],
  ])("keeps an open dialog only while its question stands: %s", (_name, kind, status, remoteNewer, applies) => {
    expect(dialogStillApplies(kind, { status, remoteNewer })).toBe(applies);
  });

  it("closes the conflict dialog once the cloud copy was taken elsewhere, and the next edit asks nothing", () => {
    // The slot's own steps: open on a transition, close when the question is gone.
    const steps: [SyncStatus, boolean][] = [
      ["dirty", false],
      ["conflict", false],
      ["synced", false],
      ["dirty", false],
      ["synced", false],
    ];
    let previous = { conflict: false, newer: false };
    let open: "conflict" | "newer" | null = null;
    const shown = steps.map(([status, remoteNewer]) => {
      const sync = { status, remoteNewer, lastError: null, errorKind: null };
      const now = dialogConditions(sync, "idle");
      open = dialogToOpen(previous, now) ?? open;
      previous = now;
      if (open && !dialogStillApplies(open, sync)) open = null;
      return open;
    });
    expect(shown).toEqual([null, "conflict", null, null, null]);
  });

  it("words the conflict with and without the cloud name, the merge's reason and the last error", () => {
    expect(conflictText(null, null, null)).toBe(
      "Il progetto cloud è stato modificato da un altro dispositivo dopo il tuo ultimo salvataggio. Scegli come procedere: la versione sostituita viene conservata come copia di recupero (Progetti → Copie di recupero).",
    );
    expect(conflictText("Villa", "stesso dispositivo modificato", "Rete assente")).toBe(
      "Il progetto cloud è stato modificato da un altro dispositivo dopo il tuo ultimo salvataggio (nome cloud attuale: \"Villa\"). Unione automatica non possibile: stesso dispositivo modificato. Scegli come procedere: la versione sostituita viene conservata come copia di recupero (Progetti → Copie di recupero). Rete assente",
    );
  });
});

describe("the navigation's items and collapse flag", () => {
  it.each<[string, { stored: string | null } | "throws", boolean]>([
    ["0 expands", { stored: "0" }, false],
    ["1 collapses", { stored: "1" }, true],
    ["nothing stored collapses", { stored: null }, true],
    ["unreadable storage collapses", "throws", true],
  ])("%s", (_name, stored, collapsed) => {
    const storage = (): FlagStorage => ({
      getItem: () => {
        if (stored === "throws") throw new Error("denied");
        return stored.stored;
      },
      setItem: () => {},
    });
    expect(readNavCollapsed(storage)).toBe(collapsed);
  });

  it("writes 1 or 0, and ignores a storage that refuses", () => {
    const written: string[] = [];
    writeNavCollapsed(true, () => ({ getItem: () => null, setItem: (_key, value) => void written.push(value) }));
    writeNavCollapsed(false, () => ({ getItem: () => null, setItem: (_key, value) => void written.push(value) }));
    expect(written).toEqual(["1", "0"]);
    expect(() => writeNavCollapsed(true, () => ({ getItem: () => null, setItem: () => { throw new Error("full"); } }))).not.toThrow();
  });

  it("offers the proposals only where the project has them", () => {
    expect(navGroups(false)[0]!.views).toEqual(["overview", "field", "history"]);
    expect(navGroups(true)[0]!.views).toEqual(["overview", "field", "history", "proposals"]);
    expect(phoneOtherViews(true).at(-1)).toBe("proposals");
    expect(phoneOtherViews(false)).not.toContain("proposals");
  });
});
