// The terms of use as the backend publishes them: the current version, the user's acceptances,
// and recording an acceptance. The terms gate of the application frame builds on these.
import { backendClient, callProcedure, firstRow } from "../cloud/backendClient";
import { toCloudError } from "../cloud/cloudError";

export interface CurrentTerms {
  version: string;
  contentSha256: string;
  publishedAt: string | null;
}

export interface TermsAcceptance {
  document: string;
  version: string;
  acceptedAt: string;
}

export interface LegalAcceptanceRow {
  document: string;
  version: string;
  accepted_at: string;
  source: string;
}

// The procedure or the table is missing: a backend without terms, not a failure.
const MISSING_FEATURE_CODES: ReadonlySet<string> = new Set(["PGRST202", "42883", "PGRST205", "42P01"]);

const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

/** The current terms, or null when none are published or the backend has no terms. */
export async function getCurrentTerms(): Promise<CurrentTerms | null> {
  const { data, error } = await callProcedure("get_current_terms");
  if (error) {
    if (typeof error.code === "string" && MISSING_FEATURE_CODES.has(error.code)) return null;
    throw toCloudError(error);
  }
  const row = firstRow(data);
  if (!row) return null;
  return {
    version: textOf(row.version),
    contentSha256: textOf(row.content_sha256),
    publishedAt: typeof row.published_at === "string" ? row.published_at : null,
  };
}

export async function acceptCurrentTerms(version: string, contentSha256: string): Promise<TermsAcceptance> {
  const { data, error } = await callProcedure("accept_current_terms", { p_version: version, p_content_sha256: contentSha256 });
  if (error) throw toCloudError(error);
  const row = firstRow(data);
  if (!row) throw toCloudError(null);
  return { document: textOf(row.document), version: textOf(row.version), acceptedAt: textOf(row.accepted_at) };
}

/** The user's acceptance rows, newest first, as the backend answers them. */
export async function listMyLegalAcceptances(): Promise<LegalAcceptanceRow[]> {
  const { data, error } = await backendClient()
    .from("legal_acceptances")
    .select("document, version, accepted_at, source")
    .order("accepted_at", { ascending: false });
  if (error) throw toCloudError(error);
  return data;
}

export function needsTermsAcceptance(acceptances: readonly { document?: unknown; version?: unknown }[], currentVersion: string | null | undefined): boolean {
  if (!currentVersion) return false;
  return !acceptances.some((row) => row.document === "terms" && row.version === currentVersion);
}

// One lookup for the page's life, shared by every reader; a failed one may be tried again.
let knownTerms: CurrentTerms | null | undefined;
let lookup: Promise<void> | null = null;
const termsListeners = new Set<() => void>();

/** The current terms once the shared lookup answered; undefined before. */
export function knownCurrentTerms(): CurrentTerms | null | undefined {
  return knownTerms;
}

export function subscribeCurrentTerms(listener: () => void): () => void {
  termsListeners.add(listener);
  return () => {
    termsListeners.delete(listener);
  };
}

/** Starts the shared lookup unless it ran or runs; its result is kept for the page's life. */
export function lookUpCurrentTermsOnce(): Promise<void> {
  lookup ??= getCurrentTerms().then(
    (terms) => {
      knownTerms = terms;
      for (const listener of [...termsListeners]) listener();
    },
    (error: unknown) => {
      lookup = null;
      console.warn("[terms] the current terms could not be read", error);
    },
  );
  return lookup;
}
