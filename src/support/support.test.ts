import { describe, expect, it } from "vitest";
import { CloudError } from "../cloud/cloudError";
import { collectDiagnostics, diagnosticRows, normalizeDiagnostics, type DiagnosticSources } from "./diagnostics";
import { deleteDraft, DRAFTS_KEY, draftsKey, newDraft, readDraft, saveDraft, type SupportDraft } from "./drafts";
import { handOffQuestion, questionFields } from "./handoff";
import { validateSupportRequest } from "./request";
import { sendDraft, type SendDependencies } from "./sending";
import { submitSupportRequest, type SubmitDependencies } from "./submit";

class MapStorage {
  readonly values = new Map<string, string>();
  getItem(key: string) {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.values.set(key, value);
  }
  removeItem(key: string) {
    this.values.delete(key);
  }
}

describe("validating a request", () => {
  it.each<[string, Record<string, unknown>, Record<string, string>]>([
    ["a complete problem", { category: "problem", title: " Si blocca ", description: "Quando apro", steps: "", expected: "", actual: "" }, {}],
    ["an unknown category", { category: "bug", title: "t", description: "d" }, { category: "Tipo di richiesta non valido." }],
    ["no title", { category: "feature", title: "   ", description: "d" }, { title: "Scrivi un titolo." }],
    ["a title of 161 characters", { category: "problem", title: "t".repeat(161), description: "d" }, { title: "Massimo 160 caratteri." }],
    ["a title of 160 characters", { category: "problem", title: "t".repeat(160), description: "d" }, {}],
    ["a help request with only a title", { category: "help", title: "Come si fa?" }, { description: "Scrivi una descrizione." }],
    ["a description over 8000", { category: "help", title: "t", description: "d".repeat(8001) }, { description: "Massimo 8000 caratteri." }],
    ["steps over 8000", { category: "problem", title: "t", description: "d", steps: "s".repeat(8001) }, { steps: "Massimo 8000 caratteri." }],
  ])("%s", (_name, input, errors) => {
    const result = validateSupportRequest(input as never);
    expect(result.errors).toEqual(errors);
    expect(result.ok).toBe(Object.keys(errors).length === 0);
  });

  it("trims the texts and keeps only the category's fields in the body", () => {
    expect(validateSupportRequest({ category: "problem", title: " T ", description: " D ", steps: " 1 ", expected: "", actual: " A " }).value).toEqual({
      category: "problem",
      title: "T",
      body: { description: "D", steps: "1", expected: "", actual: "A" },
    });
    expect(validateSupportRequest({ category: "feature", title: "T", description: "D", steps: "ignored" }).value?.body).toEqual({ description: "D" });
  });
});

describe("submitting a request", () => {
  const request = { clientKey: "k-1", category: "help" as const, title: "T", body: { description: "D" }, diagnostics: null };
  const answering = (answer: { data: unknown; error: { message?: string; code?: string } | null }): SubmitDependencies & { calls: unknown[] } => {
    const calls: unknown[] = [];
    return {
      calls,
      offline: () => false,
      rpc: async (name, args) => {
        calls.push([name, args]);
        return answer;
      },
    };
  };

  it.each<[string, { data: unknown; error: { message?: string; code?: string } | null }, object]>([
    ["a new request", { data: [{ reference: "ZS-ABC", created_at: "2026-12-17T10:00:00Z", status: "created" }], error: null }, { reference: "ZS-ABC", createdAt: "2026-12-17T10:00:00Z", existed: false }],
    ["a request sent before", { data: { reference: "ZS-ABC", created_at: "2026-12-17T10:00:00Z", status: "exists" }, error: null }, { reference: "ZS-ABC", createdAt: "2026-12-17T10:00:00Z", existed: true }],
  ])("answers %s", async (_name, answer, result) => {
    const deps = answering(answer);
    expect(await submitSupportRequest(request, deps)).toEqual(result);
    expect(deps.calls).toEqual([
      ["submit_support_report", { p_client_key: "k-1", p_category: "help", p_title: "T", p_body: { description: "D" }, p_diagnostics: null }],
    ]);
  });

  it.each<[string, { data: unknown; error: { message?: string; code?: string } | null }, string, string]>([
    ["a backend without the procedure", { data: null, error: { code: "PGRST202", message: "Could not find the function" } }, "unsupported_schema", "L’invio delle richieste di supporto non è ancora disponibile su questo server."],
    ["a database without the procedure", { data: null, error: { code: "42883", message: "function does not exist" } }, "unsupported_schema", "L’invio delle richieste di supporto non è ancora disponibile su questo server."],
    ["too many requests", { data: null, error: { code: "P0001", message: "RATE_LIMIT:  troppe richieste, riprova tra un’ora. " } }, "rate_limit", "troppe richieste, riprova tra un’ora."],
    ["a signed-out user", { data: null, error: { code: "P0001", message: "AUTH: accedi per inviare." } }, "auth", "accedi per inviare."],
    ["an answer without a reference", { data: [{ status: "created" }], error: null }, "server", "Risposta del server non valida: la richiesta potrebbe non essere stata registrata. Riprova (non verrà duplicata)."],
    ["no answer at all", { data: null, error: null }, "server", "Risposta del server non valida: la richiesta potrebbe non essere stata registrata. Riprova (non verrà duplicata)."],
  ])("maps %s", async (_name, answer, kind, message) => {
    const failure = await submitSupportRequest(request, answering(answer)).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(CloudError);
    expect(failure).toMatchObject({ kind, message });
  });

  it("refuses at once while offline", async () => {
    const deps = { ...answering({ data: null, error: null }), offline: () => true };
    await expect(submitSupportRequest(request, deps)).rejects.toMatchObject({ kind: "network", message: "Sei offline." });
    expect(deps.calls).toEqual([]);
  });
});

describe("sending a draft", () => {
  const draft: SupportDraft = { clientKey: "key-1", fields: { title: "Si blocca", description: "Aprendo" }, includeDiagnostics: true, pending: false };

  function deps(fail: boolean) {
    const log: string[] = [];
    const sent: unknown[] = [];
    const d: SendDependencies = {
      submit: async (request) => {
        sent.push(request);
        log.push("submit");
        if (fail) throw new CloudError("Server giù.", "server");
        return { reference: "ZS-1", createdAt: null, existed: false };
      },
      save: (_user, _category, saved) => log.push(`save pending=${saved.pending}`),
      remove: () => log.push("remove"),
    };
    return { d, log, sent };
  }

  it("marks the draft pending before sending and forgets it once sent, with the previewed diagnostics", async () => {
    const { d, log, sent } = deps(false);
    const diagnostics = { appVersion: "1.2.4" };
    expect(await sendDraft("u1", "help", draft, diagnostics, d)).toEqual({ kind: "sent", result: { reference: "ZS-1", createdAt: null, existed: false } });
    expect(log).toEqual(["save pending=true", "submit", "remove"]);
    expect(sent).toEqual([{ clientKey: "key-1", category: "help", title: "Si blocca", body: { description: "Aprendo" }, diagnostics }]);
  });

  it("keeps a failed send pending with its key, and sends no diagnostics unless ticked", async () => {
    const { d, log, sent } = deps(true);
    const outcome = await sendDraft("u1", "help", { ...draft, includeDiagnostics: false }, { appVersion: "x" }, d);
    expect(outcome).toEqual({
      kind: "failed",
      draft: { ...draft, includeDiagnostics: false, pending: true },
      message: "Server giù. La richiesta non risulta inviata; il testo è conservato su questo dispositivo.",
    });
    expect(log).toEqual(["save pending=true", "submit"]);
    expect(sent).toMatchObject([{ clientKey: "key-1", diagnostics: null }]);
  });

  it("sends nothing that does not pass the checks", async () => {
    const { d, log } = deps(false);
    expect(await sendDraft("u1", "problem", { ...draft, fields: { title: "" } }, null, d)).toEqual({
      kind: "invalid",
      errors: { title: "Scrivi un titolo.", description: "Scrivi una descrizione." },
    });
    expect(log).toEqual([]);
  });
});

describe("drafts", () => {
  it("keeps drafts per account and category, and drops the old shared key", () => {
    const storage = new MapStorage();
    storage.setItem(DRAFTS_KEY, JSON.stringify({ problem: { clientKey: "old", fields: { title: "someone else's" } } }));
    const fresh = readDraft("u1", "problem", storage);
    expect(fresh).toMatchObject({ fields: {}, includeDiagnostics: false, pending: false });
    expect(fresh.clientKey).toMatch(/^[0-9a-f-]{36}$/);
    expect(storage.getItem(DRAFTS_KEY)).toBeNull();

    saveDraft("u1", "problem", { clientKey: "k", fields: { title: "T", steps: "1", unknown: "x" } as never, includeDiagnostics: true, pending: true }, storage);
    expect(readDraft("u1", "problem", storage)).toEqual({ clientKey: "k", fields: { title: "T", steps: "1" }, includeDiagnostics: true, pending: true });
    expect(readDraft("u2", "problem", storage).clientKey).not.toBe("k");
    expect(readDraft("u1", "help", storage).clientKey).not.toBe("k");
    deleteDraft("u1", "problem", storage);
    expect(storage.getItem(draftsKey("u1"))).toBeNull();
  });
});

describe("a question from the assistant", () => {
  it("makes a long question a short title and keeps it whole in the description", () => {
    const question = `${"parola ".repeat(42)}fine`.trim();
    expect(question.length).toBeGreaterThan(290);
    const { title, description } = questionFields(question);
    expect(title.length).toBeLessThanOrEqual(160);
    expect(title.endsWith("…")).toBe(true);
    expect(title.endsWith(" …")).toBe(false);
    expect(description).toBe(question);
    expect(questionFields(" Breve? ")).toEqual({ title: "Breve?", description: "" });
  });

  it.each<[string, SupportDraft, boolean, "prefilled" | "kept", string | null]>([
    ["an empty draft is prefilled", newDraft("k1"), false, "prefilled", "k1"],
    ["a draft being written is kept", { ...newDraft("k1"), fields: { title: "Mia" } }, false, "kept", "k1"],
    ["a pending draft is kept", { ...newDraft("k1"), pending: true }, false, "kept", "k1"],
    ["after a send, a fresh draft is prefilled", { ...newDraft("k1"), fields: { title: "Inviata" } }, true, "prefilled", "k2"],
  ])("%s", (_name, current, justSent, kind, key) => {
    const outcome = handOffQuestion("Come numero i cavi?", { ...current, includeDiagnostics: true }, justSent, "k2");
    expect(outcome.kind).toBe(kind);
    expect(outcome.draft.clientKey).toBe(key);
    if (kind === "prefilled") expect(outcome.draft).toMatchObject({ fields: { title: "Come numero i cavi?", description: "" }, includeDiagnostics: false, pending: false });
    else expect(outcome.draft.includeDiagnostics).toBe(true);
  });
});

describe("diagnostics", () => {
  it("keeps only fields of the right type, cut to their limits", () => {
    const errors = Array.from({ length: 12 }, (_, i) => ({ at: `2026-12-17T10:00:${String(i).padStart(2, "0")}Z-extra`, name: i === 0 ? "" : "TypeError", message: `fallito su C:\\Progetti\\villa${i}.zunta` }));
    const d = normalizeDiagnostics({ appVersion: "v".repeat(100), online: "yes", pendingUploads: Number.NaN, cloudSchemaVersion: 2, localSaveFailing: false, recentErrors: errors, extra: 1 });
    expect(Object.keys(d)).toEqual(["appVersion", "cloudSchemaVersion", "localSaveFailing", "recentErrors"]);
    expect(d.appVersion).toHaveLength(80);
    const kept = d.recentErrors as { at: string; name: string; message: string }[];
    expect(kept).toHaveLength(10);
    expect(kept[0]).toEqual({ at: "2026-12-17T10:00:02Z", name: "TypeError", message: "fallito su ‹path›" });
  });

  it("shows exactly what is sent, in order", async () => {
    const sources: DiagnosticSources = {
      runtime: async () => ({ version: "1.2.4", runtime: "desktop", platform: "Linux", arch: null, mode: "production", distribution: "direct" }),
      language: () => "it-IT",
      screen: () => ({ width: 1440, height: 900 }),
      online: () => true,
      syncStatus: () => "local-only",
      outboxStatus: () => "idle",
      pendingUploads: () => 0,
      localSaveFailing: () => false,
      updateState: () => "idle",
      recentErrors: () => [],
    };
    const collected = await collectDiagnostics(sources);
    expect(diagnosticRows(collected).map((row) => [row.label, row.value])).toEqual([
      ["Versione di Zunta", "1.2.4"],
      ["Tipo di app (desktop / web)", "desktop"],
      ["Sistema operativo (categoria)", "Linux"],
      ["Tipo di build", "production"],
      ["Lingua del sistema", "it-IT"],
      ["Dimensione finestra (px)", "1440×900"],
      ["Connessione al momento dell’invio", "sì"],
      ["Versione formato progetto cloud", "2"],
      ["Versione formato backup .zunta", "1"],
      ["Versione formato viste salvate", "2"],
      ["Stato sincronizzazione del progetto aperto", "local-only"],
      ["Stato invii cloud in attesa", "idle"],
      ["Invii cloud in attesa (numero)", "0"],
      ["Salvataggio locale in errore", "no"],
      ["Stato aggiornamenti", "idle"],
      ["Errori recenti dell’app (tipo e messaggio ripulito)", "nessuno"],
    ]);
    expect(diagnosticRows({ recentErrors: [{ at: "2026-12-17T10:00:00Z", name: "TypeError", message: "x" }] })[0]?.value).toBe("2026-12-17T10:00:00Z TypeError: x");
    expect((await collectDiagnostics({ ...sources, runtime: () => Promise.reject(new Error("no shell")) })).appVersion).toBe("sconosciuta");
  });
});
