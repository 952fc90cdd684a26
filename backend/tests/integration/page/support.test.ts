// Support requests through the page against the stand-in: a draft sent twice gives one reference
// (the second marked as already received), the diagnostics stored are the ones the preview showed,
// and the refusals reach the page as their kinds.
import { afterEach, describe, expect, it, vi } from "vitest";
import { backendClient } from "../../../../src/cloud/backendClient";
import { collectDiagnostics, diagnosticRows, type DiagnosticSources } from "../../../../src/support/diagnostics";
import { readDraft, saveDraft } from "../../../../src/support/drafts";
import { sendDraft } from "../../../../src/support/sending";
import { submitSupportRequest } from "../../../../src/support/submit";
import { failure, MapStorage, signUpOnPage } from "./pageHarness";

afterEach(() => vi.unstubAllGlobals());

const sources: DiagnosticSources = {
  runtime: async () => ({ version: "1.2.4", runtime: "web", platform: "Linux", arch: null, mode: "production", distribution: "direct" }),
  language: () => "it-IT",
  screen: () => ({ width: 1280, height: 800 }),
  online: () => true,
  syncStatus: () => "local-only",
  outboxStatus: () => "idle",
  pendingUploads: () => 0,
  localSaveFailing: () => false,
  updateState: () => "unsupported",
  recentErrors: () => [{ at: "2026-12-17T10:00:00Z", name: "TypeError", message: "impossibile leggere ‹path›" }],
};

describe("support requests through the page", () => {
  it("answers one reference for a draft sent twice, and stores the previewed diagnostics", async () => {
    const user = await signUpOnPage("support-twice");
    const storage = new MapStorage();
    const draft = { ...readDraft(user.id, "problem", storage), includeDiagnostics: true };
    draft.fields = { title: "Il rack non si apre", description: "Cliccando sul rack", steps: "1. Apri il rack", expected: "", actual: "" };
    saveDraft(user.id, "problem", draft, storage);
    const preview = await collectDiagnostics(sources);

    const first = await sendDraft(user.id, "problem", draft, preview);
    expect(first).toMatchObject({ kind: "sent", result: { reference: expect.stringMatching(/^ZS-[0-9A-F]{10}$/), existed: false } });
    // The same draft again, as after a send whose answer was lost.
    const again = await sendDraft(user.id, "problem", { ...draft, pending: true }, preview);
    expect(again).toEqual({ kind: "sent", result: { ...(first.kind === "sent" ? first.result : {}), existed: true } });

    const { data, error } = await backendClient().from("support_reports").select("reference, category, title, body, diagnostics");
    expect(error).toBeNull();
    expect(data).toEqual([
      {
        reference: first.kind === "sent" ? first.result.reference : null,
        category: "problem",
        title: "Il rack non si apre",
        body: { description: "Cliccando sul rack", steps: "1. Apri il rack", expected: "", actual: "" },
        diagnostics: preview,
      },
    ]);
    // What the user saw is what the server keeps.
    expect(diagnosticRows(data?.[0]?.diagnostics as never)).toEqual(diagnosticRows(preview));
  });

  it("keeps one account's reports from another, and refuses what is out of bounds", async () => {
    const someone = await signUpOnPage("support-first");
    await submitSupportRequest({ clientKey: crypto.randomUUID(), category: "feature", title: "Esporta CSV", body: { description: "Per il cliente" }, diagnostics: null });
    const other = await signUpOnPage("support-second");
    expect(other.id).not.toBe(someone.id);
    expect((await backendClient().from("support_reports").select("reference")).data).toEqual([]);

    const tooLarge = await failure(
      submitSupportRequest({ clientKey: crypto.randomUUID(), category: "help", title: "t", body: { description: "d" }, diagnostics: { appVersion: "x".repeat(17_000) } }),
    );
    expect(tooLarge).toMatchObject({ kind: "too_large" });

    for (let i = 0; i < 10; i += 1) {
      await submitSupportRequest({ clientKey: crypto.randomUUID(), category: "help", title: `t${i}`, body: { description: "d" }, diagnostics: null });
    }
    const limited = await failure(
      submitSupportRequest({ clientKey: crypto.randomUUID(), category: "help", title: "una di troppo", body: { description: "d" }, diagnostics: null }),
    );
    expect(limited).toMatchObject({ kind: "rate_limit", message: expect.stringMatching(/^hai inviato molte richieste/) });
  });
});
