// The words and rules of the history page's cloud tabs, apart from their markup: sizes, who may
// restore or delete a version, the rows of cloud saves, the restore's confirmation.
import { currentLocale, markForTranslation, translate } from "../../i18n";
import { isRecord } from "../../model/records";
import type { ChangeEventRow, VersionRow } from "../../cloud/projectHistory";

const KILOBYTE = 1_024;
const MEGABYTE = 1_048_576;

/** Bytes below 1,024, KB rounded below a megabyte, else MB with one decimal. */
export function versionSize(bytes: number): string {
  if (bytes < KILOBYTE) return `${bytes} B`;
  if (bytes < MEGABYTE) return translate("{0} KB", [String(Math.round(bytes / KILOBYTE))]);
  return translate("{0} MB", [(bytes / MEGABYTE).toFixed(1)]);
}

const EDIT_ROLES: ReadonlySet<string> = new Set(["owner", "org-admin", "editor"]);
const MANAGE_ROLES: ReadonlySet<string> = new Set(["owner", "org-admin"]);

/** What the role shows: the server checks the same rights itself. */
export function versionRights(role: string | null | undefined): { restore: boolean; create: boolean; deleteVersion(version: Pick<VersionRow, "versionType">): boolean } {
  const edit = !!role && EDIT_ROLES.has(role);
  const manage = !!role && MANAGE_ROLES.has(role);
  return { restore: edit, create: edit, deleteVersion: (version) => manage && version.versionType === "manual" };
}

const VERSION_TYPES: Readonly<Record<string, string>> = {
  manual: markForTranslation("Checkpoint manuale"),
  pre_restore: markForTranslation("Prima del ripristino"),
};

export function versionTitle(version: Pick<VersionRow, "name" | "versionType">): string {
  if (version.name) return version.name;
  const label = VERSION_TYPES[version.versionType];
  // i18n-marked: the labels of VERSION_TYPES
  return label ? translate(label) : version.versionType;
}

const EVENT_TYPES: Readonly<Record<string, string>> = {
  project_saved: markForTranslation("Salvataggio"),
  checkpoint_created: markForTranslation("Versione creata"),
  project_restored: markForTranslation("Ripristino"),
};

const CATEGORIES: Readonly<Record<string, string>> = {
  project: markForTranslation("Progetto"),
  devices: markForTranslation("Dispositivi"),
  connections: markForTranslation("Connessioni"),
  zones: markForTranslation("Zone"),
  vlans: markForTranslation("VLAN"),
  racks: markForTranslation("Rack"),
  electrical_panels: markForTranslation("Quadri elettrici"),
  drawings: markForTranslation("Planimetrie"),
  device_layout: markForTranslation("Device Layout"),
  cable_routes: markForTranslation("Percorsi cavi"),
  commissioning: markForTranslation("Commissioning"),
  network: markForTranslation("Rete"),
  equipment: markForTranslation("Apparati"),
  other: markForTranslation("Altro"),
};

const CLIENTS: Readonly<Record<string, string>> = { web: markForTranslation("Web"), desktop: markForTranslation("Desktop") };

const labelOf = (table: Readonly<Record<string, string>>, key: string | null): string | null =>
  // i18n-marked: the labels of EVENT_TYPES, CATEGORIES and CLIENTS
  key !== null && Object.hasOwn(table, key) ? translate(table[key]!) : null;

/** Who saved, from where: "Tu · Web", "Collaboratore · Desktop", "Utente eliminato". */
export function activityActor(event: Pick<ChangeEventRow, "actorId" | "clientType">, userId: string | null): string {
  const who = event.actorId === null ? translate("Utente eliminato") : event.actorId === userId ? translate("Tu") : translate("Collaboratore");
  const client = labelOf(CLIENTS, event.clientType);
  return client ? `${who} · ${client}` : who;
}

/** The line below: the event, its revision, then the change categories or a version's name. */
export function activityLine(event: Pick<ChangeEventRow, "eventType" | "projectRevision" | "changeSummary" | "metadata">): string {
  let line = labelOf(EVENT_TYPES, event.eventType) ?? event.eventType;
  if (event.projectRevision !== null) line += ` ${translate("· Rev {0}", [String(event.projectRevision)])}`;
  const categories = isRecord(event.changeSummary) && Array.isArray(event.changeSummary.categories) ? event.changeSummary.categories.filter((c): c is string => typeof c === "string") : [];
  const name = event.eventType === "checkpoint_created" && typeof event.metadata.name === "string" && event.metadata.name !== "" ? event.metadata.name : null;
  if (categories.length > 0) line += ` · ${categories.map((category) => labelOf(CATEGORIES, category) ?? category).join(", ")}`;
  else if (name !== null) line += ` · "${name}"`;
  return line;
}

/** Day, short month, hour and minute. */
export const activityTime = (time: string): string =>
  new Intl.DateTimeFormat(currentLocale, { day: "numeric", month: "short", hour: "2-digit", minute: "2-digit" }).format(new Date(time));

/** Other pages that have the project open, by their session instance. */
export function otherSessionCount(sessions: readonly unknown[], ownInstanceId: string): number {
  const others = new Set<string>();
  for (const session of sessions) {
    if (isRecord(session) && typeof session.sessionInstanceId === "string" && session.sessionInstanceId !== ownInstanceId) others.add(session.sessionInstanceId);
  }
  return others.size;
}

export function restoreQuestion(title: string, otherSessions: number): string {
  const question = `${translate("Ripristinare la versione ")}"${title}"${translate("? Lo stato corrente verrà salvato automaticamente come copia di sicurezza, il ripristino creerà una nuova revisione e la cronologia non verrà cancellata.")}`;
  if (otherSessions === 0) return question;
  const warning =
    otherSessions === 1
      ? translate("Attenzione: un altro collaboratore ha il progetto aperto in questo momento — le sue modifiche non sincronizzate potrebbero andare perse.")
      : translate("Attenzione: {n} altri collaboratori hanno il progetto aperto in questo momento — le loro modifiche non sincronizzate potrebbero andare perse.", { n: otherSessions });
  return `${question} ${warning}`;
}

export function deleteQuestion(title: string): string {
  return `${translate("Eliminare la versione ")}"${title}"${translate("? L'operazione non è reversibile.")}`;
}
