// Stored enumeration values with their Italian labels and the status-chip tone they show with.

/** The one tone vocabulary of status chips. */
export type Tone = "none" | "neutral" | "progress" | "ok" | "warn" | "bad";

export interface VocabularyEntry {
  value: string;
  /** Italian, marked for translation; views translate it when shown. */
  label: string;
  tone?: Tone;
}

export function hasValue(list: readonly VocabularyEntry[], value: unknown): value is string {
  return typeof value === "string" && list.some((entry) => entry.value === value);
}
