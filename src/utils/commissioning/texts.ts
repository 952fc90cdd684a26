// Texts the commissioning and field views share: dates with their actor, file sizes and the
// messages of a file that cannot be attached.
import { currentLocale, markForTranslation, translate } from "../../i18n";
import { isRecord, storedText } from "../../model/records";
import type { VocabularyEntry } from "../vocabulary";
import { ISSUE_PRIORITIES, ISSUE_STATUSES, MAX_ATTACHMENT_BYTES } from "./vocabulary";

const dateTimeFormats = new Map<string, Intl.DateTimeFormat>();

/** A stored ISO time in the interface language's short date and time form; other text as it is. */
export function shortDateTime(iso: unknown, locale: string = currentLocale): string {
  const text = storedText(iso);
  if (text === "") return "";
  const time = Date.parse(text);
  if (!Number.isFinite(time)) return text;
  let format = dateTimeFormats.get(locale);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { dateStyle: "short", timeStyle: "short" });
    dateTimeFormats.set(locale, format);
  }
  return format.format(time);
}

/** The name of a stored actor ({id, name}), empty for none. */
export function actorName(by: unknown): string {
  return isRecord(by) ? storedText(by.name) : "";
}

/** Date · actor, the empty parts left out. */
export function stampText(at: unknown, by: unknown, locale: string = currentLocale): string {
  return [shortDateTime(at, locale), actorName(by)].filter((part) => part !== "").join(" · ");
}

/** "n B" below a kilobyte, whole kilobytes below a megabyte, else megabytes with one decimal. */
export function fileSizeText(bytes: number, locale: string = currentLocale): string {
  if (bytes < 1024) return `${Math.max(0, Math.round(bytes))} B`;
  if (bytes < 1_048_576) return translate("{0} KB", [String(Math.round(bytes / 1024))]);
  const megabytes = new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1, useGrouping: false }).format(bytes / 1_048_576);
  return translate("{0} MB", [megabytes]);
}

/** Why a file of this size cannot be attached; null when it can. */
export function attachmentSizeProblem(bytes: number, locale: string = currentLocale): string | null {
  if (bytes <= MAX_ATTACHMENT_BYTES) return null;
  return translate("File troppo grande ({0}): massimo {1}.", [fileSizeText(bytes, locale), fileSizeText(MAX_ATTACHMENT_BYTES, locale)]);
}

/** The message of a file the attachment store could not keep. */
export function attachmentStoreFailure(error: unknown): string {
  const quota = isRecord(error) && (error.name === "QuotaExceededError" || error.code === 22);
  return quota ? translate("Spazio di archiviazione del browser esaurito.") : translate("Impossibile salvare il file su questo dispositivo.");
}

/** What an attachment record says of a stored file: its name ("foto" for a nameless one), type and size. */
export function attachmentFields(file: { name?: unknown; type?: unknown; size?: unknown }): { name: string; mimeType: string; size: number | null } {
  const name = storedText(file.name).trim();
  const type = storedText(file.type);
  return {
    name: name === "" ? "foto" : name,
    mimeType: type === "" ? "application/octet-stream" : type,
    size: typeof file.size === "number" && Number.isFinite(file.size) ? file.size : null,
  };
}

const HISTORY_FIELDS: Readonly<Record<string, string>> = {
  status: markForTranslation("Stato"),
  priority: markForTranslation("Priorità"),
  assignee: markForTranslation("Assegnata a"),
  title: markForTranslation("Titolo"),
};

function valueLabel(list: readonly VocabularyEntry[], value: string): string {
  const entry = list.find((candidate) => candidate.value === value);
  // i18n-marked: the labels of ISSUE_STATUSES and ISSUE_PRIORITIES
  return entry ? translate(entry.label) : value;
}

/** One line of an issue's history: "Creata", or the field, the old and the new value. */
export function issueHistoryText(entry: unknown): string {
  if (!isRecord(entry)) return "";
  const kind = storedText(entry.kind);
  if (kind === "created") return translate("Creata");
  const field = HISTORY_FIELDS[kind];
  if (field === undefined) return kind;
  const shown = (value: unknown) => {
    const text = storedText(value);
    if (text === "") return "—";
    if (kind === "status") return valueLabel(ISSUE_STATUSES, text);
    if (kind === "priority") return valueLabel(ISSUE_PRIORITIES, text);
    return text;
  };
  // i18n-marked: the labels of HISTORY_FIELDS
  return `${translate(field)}: ${shown(entry.from)} → ${shown(entry.to)}`;
}

/** The label and tone of a stored value of a vocabulary; the value itself when unknown. */
export function vocabularyEntry(list: readonly VocabularyEntry[], value: unknown): { label: string; tone: VocabularyEntry["tone"] } {
  const entry = list.find((candidate) => candidate.value === storedText(value));
  // i18n-marked: the labels of the commissioning vocabularies
  return entry ? { label: translate(entry.label), tone: entry.tone } : { label: storedText(value), tone: "none" };
}
