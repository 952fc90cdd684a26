// Profile data kept in the account's user metadata, what the account menu and the profile page
// derive from it, and the checks of the profile page's forms.
import { translate } from "../i18n";

export interface AccountUser {
  id?: string | null;
  email?: string | null;
  email_confirmed_at?: string | null;
  created_at?: string | null;
  last_sign_in_at?: string | null;
  app_metadata?: { provider?: unknown } | null;
  user_metadata?: Record<string, unknown> | null;
}

/** The editable fields, under the metadata names they are stored with. */
export interface ProfileFields {
  first_name: string;
  last_name: string;
  phone: string;
  job_title: string;
}

export const PROFILE_FIELDS: readonly (keyof ProfileFields)[] = ["first_name", "last_name", "phone", "job_title"];

const MIN_PASSWORD_LENGTH = 6;

/** Counted in characters, not UTF-16 units, as the backend counts them. */
export const passwordTooShort = (password: string): boolean => Array.from(password).length < MIN_PASSWORD_LENGTH;

/** The parameters of a message that states the minimum length as {0}. */
export const passwordLengthParams = (): [string] => [String(MIN_PASSWORD_LENGTH)];

export interface Profile {
  firstName: string;
  lastName: string;
  /** First and last name joined by a space; empty when both are. */
  displayName: string;
  phone: string;
  jobTitle: string;
}

const trimmed = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

export function profileFields(user: AccountUser | null | undefined): ProfileFields {
  const metadata = user?.user_metadata ?? {};
  return {
    first_name: trimmed(metadata.first_name),
    last_name: trimmed(metadata.last_name),
    phone: trimmed(metadata.phone),
    job_title: trimmed(metadata.job_title),
  };
}

export function profileOf(user: AccountUser | null | undefined): Profile {
  const fields = profileFields(user);
  return {
    firstName: fields.first_name,
    lastName: fields.last_name,
    displayName: [fields.first_name, fields.last_name].filter((part) => part !== "").join(" "),
    phone: fields.phone,
    jobTitle: fields.job_title,
  };
}

export function initialsOf(user: AccountUser | null | undefined): string {
  const { firstName, lastName } = profileOf(user);
  if (firstName !== "" || lastName !== "") return `${firstName.charAt(0)}${lastName.charAt(0)}`.toUpperCase();
  const local = (user?.email ?? "").split("@")[0] ?? "";
  const parts = local.split(/[._-]/).filter((part) => part !== "");
  if (parts.length >= 2) return `${parts[0]!.charAt(0)}${parts[1]!.charAt(0)}`.toUpperCase();
  return local.slice(0, 2).toUpperCase();
}

/** What the account menu shows for the user: the display name, else the e-mail. */
export function accountLabel(user: AccountUser | null | undefined): string {
  return profileOf(user).displayName || (user?.email ?? "");
}

/** The form's values as they are written: trimmed. */
export function profileUpdate(draft: ProfileFields): ProfileFields {
  return {
    first_name: draft.first_name.trim(),
    last_name: draft.last_name.trim(),
    phone: draft.phone.trim(),
    job_title: draft.job_title.trim(),
  };
}

/** True when saving would change something: a trimmed value differs from the stored one. */
export function profileChanged(user: AccountUser | null | undefined, draft: ProfileFields): boolean {
  const stored = profileFields(user);
  const next = profileUpdate(draft);
  return PROFILE_FIELDS.some((field) => stored[field] !== next[field]);
}

/** Why the new password cannot be set, checked before any request; null when it can. */
export function newPasswordProblem(current: string, next: string, confirmation: string): string | null {
  if (passwordTooShort(next)) return translate("La nuova password deve avere almeno {0} caratteri.", passwordLengthParams());
  if (next !== confirmation) return translate("Le due password non coincidono.");
  if (next === current) return translate("La nuova password deve essere diversa da quella attuale.");
  return null;
}

/** A date of the account (creation, last sign-in) for display; null when unknown. */
export function formatAccountDate(value: string | null | undefined, locale: string): string | null {
  if (!value) return null;
  const time = Date.parse(value);
  return Number.isNaN(time) ? null : new Intl.DateTimeFormat(locale, { dateStyle: "long" }).format(time);
}

/** Who made a commissioning or network change: the account and its label, or null signed out. */
export function changeActorOf(user: AccountUser | null | undefined): { id: string; name: string } | null {
  if (!user || typeof user.id !== "string" || user.id === "") return null;
  return { id: user.id, name: accountLabel(user) };
}
