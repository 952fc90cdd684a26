// The rows of the presence list. Every field comes from the peer's own presence payload: shown as
// it says, never a source of rights.
import { markForTranslation, translate } from "../../i18n";
import { isRecord } from "../../model/records";

export interface PresenceRow {
  key: string;
  who: string;
  /** "Web" or "Desktop"; null for an unknown client type (no " · " then). */
  client: string | null;
  role: string;
}

// The list's own role words: a peer's role as it declared it.
const ROLE_WORDS: Readonly<Record<string, string>> = {
  owner: markForTranslation("Proprietario"),
  "org-admin": markForTranslation("Amministratore"),
  editor: markForTranslation("Editor"),
  viewer: markForTranslation("Visualizzatore"),
  technician: markForTranslation("Tecnico"),
};

const CLIENT_WORDS: Readonly<Record<string, string>> = {
  web: markForTranslation("Web"),
  desktop: markForTranslation("Desktop"),
};

const word = (table: Readonly<Record<string, string>>, value: unknown): string | null =>
  // i18n-marked: the words of ROLE_WORDS and CLIENT_WORDS
  typeof value === "string" && Object.hasOwn(table, value) ? translate(table[value]!) : null;

export function presenceRows(sessions: readonly unknown[], selfUserId: string | null | undefined): PresenceRow[] {
  return sessions.filter(isRecord).map((session, index) => ({
    key: typeof session.sessionInstanceId === "string" ? session.sessionInstanceId : `session-${index}`,
    who: selfUserId && session.userId === selfUserId ? translate("Tu") : translate("Collaboratore"),
    client: word(CLIENT_WORDS, session.clientType),
    role: word(ROLE_WORDS, session.accessRole) ?? "",
  }));
}

export function presenceRowText(row: PresenceRow): string {
  return row.client === null ? row.who : `${row.who} · ${row.client}`;
}
