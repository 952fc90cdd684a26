// The terms of use through the page: the current version, acceptance at sign-up (only by the
// server, only for the current version), acceptance later, and a newer version asked for again.
import { afterEach, describe, expect, it, vi } from "vitest";
import { signIn, signUp, updateProfile } from "../../../../src/accounts/authService";
import { acceptCurrentTerms, getCurrentTerms, listMyLegalAcceptances, needsTermsAcceptance } from "../../../../src/accounts/terms";
import { TERMS_REQUIRED_EVENT } from "../../../../src/cloud/cloudError";
import { createCloudProject, saveCloudProject } from "../../../../src/cloud/cloudProjects";
import { emptyProjectBundle } from "../../../../src/model/bundle";
import { PASSWORD, publishTerms, uniqueEmail } from "../harness";
import { failure, openPage, signUpOnPage, termsVersion } from "./pageHarness";

afterEach(() => vi.unstubAllGlobals());

const TERMS_REQUIRED = {
  kind: "unsupported_schema",
  termsRequired: true,
  message: "Per usare il cloud accetta le Condizioni d’uso aggiornate.",
};

async function stillRequired(version: string): Promise<boolean> {
  return needsTermsAcceptance(await listMyLegalAcceptances(), version);
}

describe("terms of use through the page", () => {
  it("are required, accepted at sign-up or later, and required again when a newer version is published", async () => {
    const first = termsVersion();
    await publishTerms(first.version, first.sha);
    openPage();
    expect(await getCurrentTerms()).toEqual({ version: first.version, contentSha256: first.sha, publishedAt: expect.any(String) });

    // Accepted at sign-up: the server records the version sent with the new account.
    const early = await signUpOnPage("terms-at-signup");
    expect(await listMyLegalAcceptances()).toEqual([
      { document: "terms", version: first.version, accepted_at: expect.any(String), source: "signup" },
    ]);
    expect(await stillRequired(first.version)).toBe(false);
    const { id: projectId, cloudRevision } = await createCloudProject("Con condizioni", emptyProjectBundle());

    // Without it, cloud writes are refused and the page is told to ask for the terms.
    await signUpOnPage("terms-later", undefined, { acceptTerms: false });
    expect(await stillRequired(first.version)).toBe(true);
    const page = new EventTarget();
    const asked = vi.fn();
    page.addEventListener(TERMS_REQUIRED_EVENT, asked);
    vi.stubGlobal("window", page);
    expect(await failure(createCloudProject("Senza", emptyProjectBundle()))).toMatchObject(TERMS_REQUIRED);
    expect(asked).toHaveBeenCalledTimes(1);

    // Writing the version into the profile later is no acceptance.
    expect((await updateProfile({ accepted_terms_version: first.version })).error).toBeNull();
    expect(await stillRequired(first.version)).toBe(true);

    expect(await failure(acceptCurrentTerms("an-older-version", first.sha))).toMatchObject({ kind: "conflict" });
    expect(await acceptCurrentTerms(first.version, first.sha)).toEqual({
      document: "terms",
      version: first.version,
      acceptedAt: expect.any(String),
    });
    expect(await stillRequired(first.version)).toBe(false);
    expect((await createCloudProject("Ora sì", emptyProjectBundle())).accessRole).toBe("owner");

    // A newer version: required again, also of the account that accepted at sign-up.
    const second = termsVersion();
    await publishTerms(second.version, second.sha);
    expect(await failure(createCloudProject("Di nuovo", emptyProjectBundle()))).toMatchObject(TERMS_REQUIRED);
    expect(asked).toHaveBeenCalledTimes(2);

    openPage();
    expect((await signIn(early.email, PASSWORD)).error).toBeNull();
    expect((await getCurrentTerms())?.version).toBe(second.version);
    expect(await stillRequired(second.version)).toBe(true);
    const save = () => saveCloudProject(projectId, { name: "Con condizioni", bundle: emptyProjectBundle(), expectedRevision: cloudRevision });
    expect(await failure(save())).toMatchObject(TERMS_REQUIRED);
    expect(await failure(acceptCurrentTerms(first.version, first.sha))).toMatchObject({ kind: "conflict" });
    expect(await acceptCurrentTerms(second.version, second.sha)).toMatchObject({ version: second.version });
    expect((await save()).cloudRevision).toBe(cloudRevision + 1);
  });

  it("records a version sent at sign-up only when it is the current one", async () => {
    const older = termsVersion();
    await publishTerms(older.version, older.sha);
    const current = termsVersion();
    await publishTerms(current.version, current.sha);
    openPage();
    const answer = await signUp(uniqueEmail("terms-older"), PASSWORD, { termsVersion: older.version });
    expect(answer.error).toBeNull();
    expect(await listMyLegalAcceptances()).toEqual([]);
    expect(await stillRequired(current.version)).toBe(true);
  });
});
