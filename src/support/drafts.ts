// Drafts of support requests, per account and category, on this device until sent
// ("zunta-support-drafts:<user id>"). A draft keeps its client key, so a send that may have failed
// is retried without creating a second request.
import { pageLocalStorage } from "../platform/pageValues";
import { randomUuid } from "../storage/randomUuid";
import { CATEGORY_FIELDS, type SupportCategory, type SupportField } from "./request";

export const DRAFTS_KEY = "zunta-support-drafts";

export interface SupportDraft {
  clientKey: string;
  fields: Partial<Record<SupportField, string>>;
  includeDiagnostics: boolean;
  /** A send was started and not confirmed. */
  pending: boolean;
}

export interface DraftStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export const draftsKey = (userId: string) => `${DRAFTS_KEY}:${userId}`;

export function newDraft(clientKey: string = randomUuid()): SupportDraft {
  return { clientKey, fields: {}, includeDiagnostics: false, pending: false };
}

function normalizeDraft(category: SupportCategory, raw: unknown): SupportDraft | null {
  if (typeof raw !== "object" || raw === null) return null;
  const { clientKey, fields, includeDiagnostics, pending } = raw as Record<string, unknown>;
  if (typeof clientKey !== "string" || clientKey === "") return null;
  const kept: Partial<Record<SupportField, string>> = {};
  if (typeof fields === "object" && fields !== null) {
    for (const key of CATEGORY_FIELDS[category]) {
      const value = (fields as Record<string, unknown>)[key];
      if (typeof value === "string") kept[key] = value;
    }
  }
  return { clientKey, fields: kept, includeDiagnostics: includeDiagnostics === true, pending: pending === true };
}

function readAll(userId: string, storage: DraftStorage | null): Record<string, unknown> {
  try {
    // Drafts once shared by every account on this device are not anyone's to reopen.
    storage?.removeItem(DRAFTS_KEY);
    const raw: unknown = JSON.parse(storage?.getItem(draftsKey(userId)) ?? "null");
    return typeof raw === "object" && raw !== null && !Array.isArray(raw) ? (raw as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

function writeAll(userId: string, drafts: Record<string, unknown>, storage: DraftStorage | null): void {
  try {
    if (Object.keys(drafts).length === 0) storage?.removeItem(draftsKey(userId));
    else storage?.setItem(draftsKey(userId), JSON.stringify(drafts));
  } catch {
    // The draft then lives only in the form.
  }
}

/** The category's draft, or a new one (with a new client key) when there is none. */
export function readDraft(userId: string, category: SupportCategory, storage: DraftStorage | null = pageLocalStorage()): SupportDraft {
  return normalizeDraft(category, readAll(userId, storage)[category]) ?? newDraft();
}

export function saveDraft(userId: string, category: SupportCategory, draft: SupportDraft, storage: DraftStorage | null = pageLocalStorage()): void {
  const all = readAll(userId, storage);
  all[category] = draft;
  writeAll(userId, all, storage);
}

export function deleteDraft(userId: string, category: SupportCategory, storage: DraftStorage | null = pageLocalStorage()): void {
  const all = readAll(userId, storage);
  if (!(category in all)) return;
  delete all[category];
  writeAll(userId, all, storage);
}

export const draftIsEmpty = (draft: SupportDraft) => Object.values(draft.fields).every((value) => (value ?? "").trim() === "");

