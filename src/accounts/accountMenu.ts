// What the account menu offers: the dashboard sections that exist in this build, and the sign-out
// that the caller may hold back (unsaved work, a running export …).
import { markForTranslation } from "../i18n";

export type AccountSection = "profile" | "preferences" | "about" | "updates";

export interface AccountMenuEntry {
  section: AccountSection;
  /** Italian; translated where it is shown. */
  label: string;
}

const ENTRIES: readonly AccountMenuEntry[] = [
  { section: "profile", label: markForTranslation("Account") },
  { section: "preferences", label: markForTranslation("Preferenze") },
  { section: "about", label: markForTranslation("Informazioni su Zunta") },
  { section: "updates", label: markForTranslation("Aggiornamenti") },
];

/** The entries whose dashboard section exists in this build (updates only in the desktop build). */
export function accountMenuEntries(existingSections: ReadonlySet<string>): AccountMenuEntry[] {
  return ENTRIES.filter((entry) => existingSections.has(entry.section));
}

export type SignOutCheck = () => boolean | Promise<boolean>;

/** Runs the caller's check first; signs out unless it answers false. Answers whether it signed out. */
export async function signOutAfterCheck(check: SignOutCheck | undefined, signOut: () => Promise<unknown>): Promise<boolean> {
  if (check && (await check()) === false) return false;
  await signOut();
  return true;
}
