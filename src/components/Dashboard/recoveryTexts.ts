// The words of the recovery copies panel and the unclean-session notice, apart from their markup.
import { currentLocale, markForTranslation, translate, translatePlural } from "../../i18n";
import type { RecoveryCopyKind, RecoveryCopySummary } from "../../storage/recoveryCopies";
import type { UncleanSession } from "../../storage/sessionMarkers";

const MEGABYTE = 1_048_576;

const KIND_LABELS: Record<RecoveryCopyKind, string> = {
  "conflict-local": markForTranslation("Versione locale sostituita dal cloud"),
  "conflict-cloud": markForTranslation("Versione cloud sovrascritta"),
  "remote-deleted": markForTranslation("Progetto rimosso o non più condiviso sul cloud"),
  "access-revoked": markForTranslation("Accesso cloud revocato"),
};

/** A kept document's size in characters: MB with one decimal above a megabyte, else whole KB (at least 1). */
export function recoveryCopySize(size: number): string {
  if (size > MEGABYTE) return translate("{0} MB", [(size / MEGABYTE).toFixed(1)]);
  return translate("{0} KB", [String(Math.max(1, Math.round(size / 1024)))]);
}

export const localTime = (time: string | number): string =>
  new Intl.DateTimeFormat(currentLocale, { day: "numeric", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" }).format(new Date(time));

export function recoveryCopyLine(copy: RecoveryCopySummary): string {
  const label = KIND_LABELS[copy.kind] as string | undefined;
  return translate("{0} · {1} · {2}, {3} · {4}", [
    // i18n-marked: the labels of KIND_LABELS
    label ? translate(label) : copy.kind,
    localTime(copy.createdAt),
    translatePlural(copy.stats.devices, "{n} dispositivo", "{n} dispositivi"),
    translatePlural(copy.stats.connections, "{n} cavo", "{n} cavi"),
    recoveryCopySize(copy.sizeBytes),
  ]);
}

/** What the notice says of one session after its heading: what may be missing. */
export function uncleanSessionDetail(session: Pick<UncleanSession, "savedAt" | "editedAt" | "beatAt">, time: (at: number) => string = localTime): string {
  const edited = time(session.editedAt ?? session.beatAt);
  return session.savedAt !== null
    ? translate("Ultimo salvataggio locale: {0}; le modifiche successive (l’ultima alle {1}) potrebbero mancare.", [time(session.savedAt), edited])
    : translate("Nessun salvataggio completato in quella sessione: le sue modifiche (l’ultima alle {0}) potrebbero mancare.", [edited]);
}
