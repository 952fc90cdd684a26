// The update controller over the real updater client and a fake shell: what the page sends to the
// updater, process and resources plugins, and what state it ends in.
import { afterEach, describe, expect, it, vi } from "vitest";
import "../platform/bridge";
import { fakeShell, refuse, type ShellCall } from "../platform/testing/fakeShell";
import { checkForUpdate, installUpdate, relaunchApp } from "../platform/updater";
import { createUpdateController, type UpdaterActions } from "./controller";
import type { UpdateRiskReport } from "./workAtRisk";

afterEach(() => {
  vi.unstubAllGlobals();
});

const SAFE: UpdateRiskReport = { blocking: false, localSaveError: null, cloudPending: false, conflict: false };
const offer = (rid: number, version = "1.2.5") => ({ rid, currentVersion: "1.2.4", version, date: "2026-12-01T10:00:00Z", body: "- Novità" });

// Delivers channel messages the way the shell's host does.
function emit(args: unknown, events: unknown[]): void {
  const id = Number(String((args as { onEvent: string }).onEvent).split(":")[1]);
  events.forEach((event, seq) => globalThis.__zuntaIpcDeliver(id, seq, JSON.stringify(event)));
}

const DOWNLOAD_EVENTS = [
  { event: "Started", data: { contentLength: 300 } },
  { event: "Progress", data: { chunkLength: 100 } },
  { event: "Progress", data: { chunkLength: 200 } },
  { event: "Finished" },
];

interface Setup {
  answer(cmd: string, args: unknown): unknown;
  risk?: UpdateRiskReport;
  autoCheck?: boolean;
}

function setup({ answer, risk = SAFE, autoCheck = true }: Setup) {
  const calls: ShellCall[] = fakeShell((cmd, args) => (cmd === "plugin:app|version" ? "1.2.4" : answer(cmd, args)));
  const notes: [string, string][] = [];
  const actions: UpdaterActions = { check: checkForUpdate, install: installUpdate, relaunch: relaunchApp, risk: async () => risk };
  const controller = createUpdateController({
    supported: true,
    actions,
    offline: () => false,
    now: () => new Date("2026-12-17T10:00:00Z"),
    prefs: () => ({ v: 1, channel: "stable", autoCheck }),
    storePendingNotes: (version, text) => notes.push([version, text]),
  });
  const sent = (cmd: string) => calls.filter((call) => call.cmd === cmd).map((call) => call.args);
  return { controller, calls, notes, sent };
}

describe("the update controller over the shell", () => {
  it("checks, downloads with progress, installs and releases the handle", async () => {
    const seen: string[] = [];
    const { controller, notes, sent } = setup({
      answer: (cmd, args) => {
        if (cmd === "plugin:updater|check") return offer(7);
        if (cmd === "plugin:updater|download_and_install") emit(args, DOWNLOAD_EVENTS);
        return null;
      },
    });
    controller.subscribe(() => {
      const { state, progress } = controller.getState();
      seen.push(progress && state === "downloading" ? `${state} ${progress.downloaded}/${progress.total}` : state);
    });
    expect(await controller.checkNow()).toMatchObject({
      state: "available",
      currentVersion: "1.2.4",
      available: { version: "1.2.5", notes: "- Novità", date: "2026-12-01T10:00:00Z" },
      checkedAt: "2026-12-17T10:00:00.000Z",
    });
    expect((await controller.downloadAndInstall()).state).toBe("ready-to-restart");
    expect(seen).toEqual(["checking", "available", "downloading 0/null", "downloading 0/300", "downloading 100/300", "downloading 300/300", "installing", "ready-to-restart"]);
    expect(sent("plugin:updater|download_and_install")).toEqual([{ rid: 7, onEvent: expect.stringMatching(/^__CHANNEL__:\d+$/) }]);
    expect(sent("plugin:resources|close")).toEqual([{ rid: 7 }]);
    expect(notes).toEqual([["1.2.5", "- Novità"]]);
  });

  it("starts one install however often it is asked while the download runs", async () => {
    let finish!: () => void;
    const { controller, sent } = setup({
      answer: (cmd) => {
        if (cmd === "plugin:updater|check") return offer(3);
        if (cmd === "plugin:updater|download_and_install") return new Promise<null>((done) => (finish = () => done(null)));
        return null;
      },
    });
    await controller.checkNow();
    const first = controller.downloadAndInstall();
    await vi.waitFor(() => expect(sent("plugin:updater|download_and_install")).toHaveLength(1));
    expect((await controller.downloadAndInstall()).state).toBe("downloading");
    expect((await controller.checkNow()).state).toBe("downloading");
    finish();
    expect((await first).state).toBe("ready-to-restart");
    expect(await controller.downloadAndInstall()).toMatchObject({ state: "ready-to-restart" });
    expect(sent("plugin:updater|download_and_install")).toHaveLength(1);
    expect(sent("plugin:updater|check")).toHaveLength(1);
  });

  it("keeps only the latest check's handle and releases the others", async () => {
    const answers: ((value: unknown) => void)[] = [];
    const { controller, sent } = setup({
      answer: (cmd) => (cmd === "plugin:updater|check" ? new Promise((done) => answers.push(done)) : null),
    });
    const earlier = controller.checkNow();
    await vi.waitFor(() => expect(answers).toHaveLength(1));
    const later = controller.checkNow();
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    answers[1]!(offer(2, "1.2.6"));
    expect((await later).available?.version).toBe("1.2.6");
    answers[0]!(offer(1, "1.2.5"));
    await earlier;
    expect(controller.getState().available?.version).toBe("1.2.6");
    await vi.waitFor(() => expect(sent("plugin:resources|close")).toEqual([{ rid: 1 }]));

    // A check that finds nothing leaves no handle behind: the old one could never install.
    await vi.waitFor(() => expect(controller.getState().state).toBe("available"));
    const third = controller.checkNow();
    await vi.waitFor(() => expect(answers).toHaveLength(3));
    answers[2]!(null);
    expect((await third).state).toBe("up-to-date");
    await vi.waitFor(() => expect(sent("plugin:resources|close")).toEqual([{ rid: 1 }, { rid: 2 }]));
    expect((await controller.downloadAndInstall()).state).toBe("up-to-date");
  });

  it("keeps the handle after a failed download, so the retry needs no new check", async () => {
    let attempt = 0;
    const { controller, sent } = setup({
      answer: (cmd, args) => {
        if (cmd === "plugin:updater|check") return offer(5);
        if (cmd !== "plugin:updater|download_and_install") return null;
        attempt += 1;
        if (attempt === 1) {
          emit(args, DOWNLOAD_EVENTS.slice(0, 2));
          return refuse("error sending request: timed out while downloading");
        }
        emit(args, DOWNLOAD_EVENTS);
        return null;
      },
    });
    await controller.checkNow();
    expect(await controller.downloadAndInstall()).toMatchObject({
      state: "failed",
      available: { version: "1.2.5" },
      error: { kind: "offline", during: "downloading" },
    });
    expect(sent("plugin:resources|close")).toEqual([]);
    expect((await controller.downloadAndInstall()).state).toBe("ready-to-restart");
    expect(sent("plugin:updater|download_and_install").map((args) => (args as { rid: number }).rid)).toEqual([5, 5]);
  });

  it.each<[string, string, string]>([
    ["a refused signature", "the update's signature does not match the downloaded file", "signature"],
    ["a read-only program folder", "the update could not be installed beside the program: Read-only file system", "permission"],
  ])("ends in failed on %s", async (_name, text, kind) => {
    const { controller } = setup({
      answer: (cmd) => (cmd === "plugin:updater|check" ? offer(1) : cmd === "plugin:updater|download_and_install" ? refuse(text) : null),
    });
    await controller.checkNow();
    expect((await controller.downloadAndInstall()).error).toMatchObject({ kind, during: "downloading" });
  });

  it("sorts a failed check and offers no download after it", async () => {
    const { controller } = setup({ answer: () => refuse("could not fetch a valid release JSON from the remote: the server answered 404 not found") });
    expect(await controller.checkNow()).toMatchObject({ state: "failed", error: { kind: "metadata", during: "checking" } });
    expect((await controller.downloadAndInstall()).state).toBe("failed");
  });

  it("restarts only when ready and no local save is failing", async () => {
    const blocked = setup({
      answer: (cmd, args) => (cmd === "plugin:updater|check" ? offer(1) : cmd === "plugin:updater|download_and_install" ? emit(args, DOWNLOAD_EVENTS) : null),
      risk: { ...SAFE, blocking: true, localSaveError: "disco pieno" },
    });
    expect(await blocked.controller.restartToUpdate()).toEqual({ restarted: false, reason: "not-ready" });
    await blocked.controller.checkNow();
    await blocked.controller.downloadAndInstall();
    expect(await blocked.controller.restartToUpdate()).toEqual({ restarted: false, reason: "local-save" });
    expect(blocked.sent("plugin:process|restart")).toEqual([]);

    const pending = setup({
      answer: (cmd, args) => (cmd === "plugin:updater|check" ? offer(1) : cmd === "plugin:updater|download_and_install" ? emit(args, DOWNLOAD_EVENTS) : null),
      risk: { ...SAFE, cloudPending: true },
    });
    await pending.controller.checkNow();
    await pending.controller.downloadAndInstall();
    expect(await pending.controller.restartToUpdate()).toEqual({ restarted: true });
    expect(pending.sent("plugin:process|restart")).toEqual([{}]);
  });

  it("checks by itself once per page, and only when allowed", async () => {
    const on = setup({ answer: () => null });
    on.controller.startAutoCheck();
    on.controller.startAutoCheck();
    await vi.waitFor(() => expect(on.controller.getState()).toMatchObject({ state: "up-to-date", auto: true }));
    expect(on.sent("plugin:updater|check")).toHaveLength(1);

    const off = setup({ answer: () => null, autoCheck: false });
    off.controller.startAutoCheck();
    expect(off.controller.getState().state).toBe("idle");
    expect(off.calls).toEqual([]);
  });

  it("does nothing in the browser and fails at once when offline", async () => {
    const calls = fakeShell(() => null);
    const actions: UpdaterActions = { check: checkForUpdate, install: installUpdate, relaunch: relaunchApp, risk: async () => SAFE };
    const browser = createUpdateController({ supported: false, actions });
    expect((await browser.checkNow()).state).toBe("unsupported");
    const offline = createUpdateController({ supported: true, actions, offline: () => true });
    expect(await offline.checkNow()).toMatchObject({ state: "failed", error: { kind: "offline" } });
    expect(calls).toEqual([]);
  });
});
