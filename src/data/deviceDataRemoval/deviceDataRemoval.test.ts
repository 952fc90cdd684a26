import { afterEach, describe, expect, it, vi } from "vitest";
import { installBrowserProjectStore, installMemoryProjectStore } from "../../storage/projectStore";
import type { ProjectMeta } from "../../storage/projectBackends";
import { assessDeviceData, removeDeviceData, requestDeviceWipe, wipeResultMessage, type AtRiskItem } from ".";

class Store {
  constructor(readonly values: Record<string, string> = {}) {}
  get length() {
    return Object.keys(this.values).length;
  }
  key(index: number) {
    return Object.keys(this.values)[index] ?? null;
  }
  getItem(key: string) {
    return this.values[key] ?? null;
  }
  setItem(key: string, value: string) {
    this.values[key] = value;
  }
}

const meta = (id: string, owner: string, cloud: Partial<ProjectMeta> = {}): ProjectMeta => ({ id, name: id, createdAt: 1, updatedAt: 1, ownerUserId: owner, ...cloud });
const withAttachments = (...ids: string[]) => ({ attachments: ids.map((blobId) => ({ id: blobId, name: "foto.jpg", blobId })) });
const library = (entries: unknown[]) => JSON.stringify({ v: 2, entries });

describe("assessing this device's data", () => {
  afterEach(() => installBrowserProjectStore());

  function seedProjects() {
    const { metas, datas } = installMemoryProjectStore();
    for (const m of [meta("a", "u1"), meta("b", "u1"), meta("c", "u2"), meta("d", "u2", { cloudProjectId: "x", cloudDirty: true }), meta("e", "u2", { cloudProjectId: "y", cloudDirty: false })]) {
      metas.set(m.id, m);
    }
    datas.set("a", withAttachments("p1", "p2"));
    datas.set("b", withAttachments("p2"));
    datas.set("c", withAttachments("p3"));
    return { metas };
  }

  const counts = (items: AtRiskItem[]) => Object.fromEntries(items.map((item) => [item.key, item.count]));

  it("counts every owner's projects, attachments, library entries, copies, templates and drafts", async () => {
    seedProjects();
    const local = new Store({
      "zunta-library-v2:user:u1:scope:acct:u1": library([{ k: "device", i: "1" }, { k: "device", i: "2", s: "synced" }, { k: "device", i: "3", s: "dirty" }]),
      "zunta-library-v2:user:u1:unassigned": library([{ k: "device", i: "4", s: "unassigned" }, { k: "device", i: "5", s: "unassigned" }]),
      "zunta-library-v2:user:u1:archive": library([{ k: "device", i: "6", s: "dirty" }]),
      "zunta-support-drafts:u1": JSON.stringify({ bug: { clientKey: "k", fields: { title: "  " } }, idea: { clientKey: "l", fields: { title: "Più zoom" } } }),
      "zunta-support-drafts:u2": JSON.stringify({ bug: { clientKey: "m", fields: {} } }),
    });
    const cache = new Store({ "zunta-library-v2:user:u2:scope:org:o": library([{ k: "device", i: "7", s: "conflict" }]) });
    const items = await assessDeviceData(local, cache, { countRecoveryCopies: async () => 2, countTemplates: async () => 3 });
    expect(counts(items)).toEqual({
      "local-projects": 3,
      "unsent-changes": 1,
      attachments: 3,
      library: 4,
      recovery: 2,
      templates: 3,
      "support-drafts": 1,
    });
    expect(items[0]!.label).toBe("progetti solo su questo dispositivo (mai salvati nel cloud)");
  });

  it("names a part it cannot read as unknown, keeps the others, and leaves out what is empty", async () => {
    installMemoryProjectStore();
    const local = new Store({ "zunta-library-v2:user:u1:scope:acct:u1": "{not json" });
    const items = await assessDeviceData(local, null, {
      listProjects: () => Promise.reject(new Error("database blocked")),
      countRecoveryCopies: async () => 1,
      countTemplates: async () => 0,
    });
    expect(counts(items)).toEqual({ "local-projects": null, "unsent-changes": null, library: null, recovery: 1 });
  });
});

describe("removing this device's data", () => {
  const FIRST = /^Rimuovere da questo dispositivo tutti i dati di Zunta/;
  const atRisk: AtRiskItem[] = [
    { key: "local-projects", label: "progetti solo su questo dispositivo (mai salvati nel cloud)", count: 3 },
    { key: "recovery", label: "copie di ripristino", count: 2 },
  ];

  function run({ answers = [true, true], items = [] as AtRiskItem[], signOut = async () => {}, flagStored = true } = {}) {
    const calls: string[] = [];
    const questions: { message: string; labels: [string?, string?] }[] = [];
    const steps = {
      confirm: vi.fn(async (message: string, options: { confirmLabel?: string; cancelLabel?: string }) => {
        questions.push({ message, labels: [options.confirmLabel, options.cancelLabel] });
        return answers[questions.length - 1] ?? false;
      }),
      assess: vi.fn(async () => {
        calls.push("assess");
        return items;
      }),
      request: vi.fn(() => {
        calls.push("request");
        const storage = new Store();
        if (!flagStored) storage.setItem = () => {};
        requestDeviceWipe(storage);
      }),
      signOut: vi.fn(async () => {
        calls.push("signOut");
        await signOut();
      }),
      reload: vi.fn(() => void calls.push("reload")),
    };
    return { result: removeDeviceData(steps), calls, questions };
  }

  it.each([
    ["refusing the first question", { answers: [false] }, "cancelled", [], 1],
    ["nothing at risk", {}, "requested", ["assess", "request", "signOut", "reload"], 1],
    ["refusing the second question", { items: atRisk, answers: [true, false] }, "cancelled", ["assess"], 2],
    ["a failing sign-out", { signOut: () => Promise.reject(new Error("offline")) }, "requested", ["assess", "request", "signOut", "reload"], 1],
  ] as const)("%s", async (_, options, outcome, calls, questions) => {
    const run_ = run(options as Parameters<typeof run>[0]);
    await expect(run_.result).resolves.toBe(outcome);
    expect(run_.calls).toEqual(calls);
    expect(run_.questions).toHaveLength(questions);
    expect(run_.questions[0]!.message).toMatch(FIRST);
    expect(run_.questions[0]!.labels).toEqual(["Continua", "Annulla"]);
  });

  it("lists what would be lost, each as its count and label", async () => {
    const { result, questions } = run({ items: atRisk });
    await expect(result).resolves.toBe("requested");
    expect(questions[1]).toEqual({
      message:
        "ATTENZIONE — su questo dispositivo ci sono dati che non esistono altrove e andrebbero persi per sempre: 3 progetti solo su questo dispositivo (mai salvati nel cloud); 2 copie di ripristino. Salva nel cloud o esporta ciò che vuoi conservare prima di continuare.",
      labels: ["Elimina definitivamente", "Annulla"],
    });
  });

  it("asks again for a part it could not count", async () => {
    const { result, questions } = run({ items: [{ key: "library", label: "elementi della libreria dispositivi non ancora sincronizzati", count: null }] });
    await expect(result).resolves.toBe("requested");
    expect(questions[1]!.message).toContain(": numero sconosciuto di elementi della libreria dispositivi non ancora sincronizzati.");
  });

  it("stops, signed in, when the flag is not stored", async () => {
    const { result, calls } = run({ flagStored: false });
    await expect(result).rejects.toThrow("Nulla è stato rimosso");
    expect(calls).toEqual(["assess", "request"]);
  });

  it("words the start-up wipe's result", () => {
    expect(wipeResultMessage(null)).toBe("");
    expect(wipeResultMessage({ ok: true })).toBe("I dati di Zunta sono stati rimossi da questo dispositivo. L’account e i dati nel cloud sono intatti.");
    expect(wipeResultMessage({ ok: false })).toMatch(/^Rimozione dei dati da questo dispositivo non completata/);
  });
});
