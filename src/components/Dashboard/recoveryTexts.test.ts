import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLocalDataOwner } from "../../storage/localDataOwner";
import type { RecoveryCopySummary } from "../../storage/recoveryCopies";
import { createSessionMarkers, type SessionMarkers } from "../../storage/sessionMarkers";
import { MemoryStorage } from "../../storage/testing/fakes";
import { recoveryCopyLine, recoveryCopySize, uncleanSessionDetail } from "./recoveryTexts";

describe("recovery copy rows", () => {
  it.each([
    [10, "1 KB"],
    [1_536, "2 KB"],
    [1_048_576, "1024 KB"],
    [1_048_577, "1.0 MB"],
    [3_500_000, "3.3 MB"],
  ])("a size of %i characters reads %s", (size, text) => {
    expect(recoveryCopySize(size)).toBe(text);
  });

  it("names the kind, the counts with their plurals and the size", () => {
    const copy = { kind: "conflict-local", createdAt: "2026-05-04T09:30:00.000Z", stats: { devices: 1, connections: 3 }, sizeBytes: 4_096 } as RecoveryCopySummary;
    const line = recoveryCopyLine(copy);
    expect(line.startsWith("Versione locale sostituita dal cloud · ")).toBe(true);
    expect(line.endsWith(" · 1 dispositivo, 3 cavi · 4 KB")).toBe(true);
  });
});

describe("the unclean-session notice's texts", () => {
  const SECOND = 1_000;
  let local: MemoryStorage;
  let tabs: SessionMarkers[];
  const openTab = () => {
    const tab = createSessionMarkers({ localStorage: local, sessionStorage: new MemoryStorage() });
    tabs.push(tab);
    return tab;
  };
  const time = (at: number) => new Date(at).toISOString().slice(11, 19);

  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(Date.UTC(2026, 0, 1, 8));
    local = new MemoryStorage();
    tabs = [];
    setLocalDataOwner("user-a");
  });
  afterEach(() => {
    for (const tab of tabs) tab.dispose();
    setLocalDataOwner(null);
    vi.useRealTimers();
  });

  // A tab that works as told, then crashes; a later tab reads what it left, past the 30 s window.
  function crashAfter(work: (tab: SessionMarkers) => void) {
    const crashed = openTab();
    crashed.openSessionMarker("proj-1", "Villa");
    work(crashed);
    crashed.dispose();
    vi.advanceTimersByTime(45 * SECOND);
    return openTab().listUncleanSessions();
  }

  it("has nothing to say of a crash after the last save", () => {
    expect(
      crashAfter((tab) => {
        tab.markSessionEdited();
        vi.advanceTimersByTime(SECOND);
        tab.markSessionSaved();
      }),
    ).toEqual([]);
  });

  it("gives both times after an edit past the save, and the no-save text without one", () => {
    const [saved] = crashAfter((tab) => {
      tab.markSessionSaved();
      vi.advanceTimersByTime(5 * SECOND);
      tab.markSessionEdited();
    });
    expect(uncleanSessionDetail(saved!, time)).toBe("Ultimo salvataggio locale: 08:00:00; le modifiche successive (l’ultima alle 08:00:05) potrebbero mancare.");

    const [unsaved] = crashAfter((tab) => tab.markSessionEdited());
    expect(uncleanSessionDetail(unsaved!, time)).toBe("Nessun salvataggio completato in quella sessione: le sue modifiche (l’ultima alle 08:00:50) potrebbero mancare.");
  });
});
