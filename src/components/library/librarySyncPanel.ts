// What the library sync panel shows for a status: how many things need the user, and the rows of
// each section with their texts. The panel component only draws this.
import { markForTranslation, translate, translatePlural } from "../../i18n";
import type { LibraryConflictType, LibraryKind } from "../../librarySync/libraryData";
import type { LibraryStatus } from "../../librarySync/librarySyncStore";

export const PANEL_ROW_CAP = 20;

const KIND_NAMES: Record<LibraryKind, string> = {
  custom_device: markForTranslation("Dispositivo personalizzato"),
  device_type_override: markForTranslation("Modifica a un dispositivo"),
  port_type_override: markForTranslation("Tipo di segnale"),
  rack_accessory_type_override: markForTranslation("Accessorio rack"),
  device_type_history: markForTranslation("Cronologia versioni"),
};

const EXPLANATIONS: Record<LibraryConflictType, string> = {
  edit_edit: markForTranslation("Modificato qui e, in modo diverso, nel cloud."),
  edit_vs_remote_delete: markForTranslation("Modificato qui, ma nel cloud è stato eliminato o ripristinato all’originale."),
  delete_vs_remote_edit: markForTranslation("Ripristinato qui all’originale, ma nel cloud è stato modificato."),
  create_create: markForTranslation("Creato qui e, in modo diverso, anche nel cloud."),
  recreate_vs_deleted: markForTranslation("Questa versione era stata eliminata dal cloud: vuoi ripristinarla o lasciarla eliminata?"),
};

// i18n-marked: the names of KIND_NAMES
export const kindName = (kind: LibraryKind): string => translate(KIND_NAMES[kind]);

export function conflictTexts(type: string): { explanation: string; local: string; remote: string } {
  const known = (EXPLANATIONS as Record<string, string | undefined>)[type];
  // i18n-marked: the texts of EXPLANATIONS
  const explanation = known ? translate(known) : translate("Versioni diverse.");
  const restores = type === "edit_vs_remote_delete" || type === "recreate_vs_deleted";
  return {
    explanation,
    local: restores ? translate("Ripristina la mia") : type === "delete_vs_remote_edit" ? translate("Mantieni l’eliminazione") : translate("Tieni la mia"),
    remote: restores ? translate("Lascia eliminata") : translate("Usa quella del cloud"),
  };
}

export interface PanelRow {
  kind: LibraryKind;
  id: string;
  scope?: string;
}

export interface PanelList<R extends PanelRow> {
  rows: R[];
  /** "…e un’altra." / "…e altre {n}." for the rows past the cap, or null. */
  more: string | null;
  total: number;
}

function capped<R extends PanelRow>(rows: R[]): PanelList<R> {
  const rest = rows.length - PANEL_ROW_CAP;
  return { rows: rows.slice(0, PANEL_ROW_CAP), more: rest > 0 ? translatePlural(rest, "…e un’altra.", "…e altre {n}.") : null, total: rows.length };
}

export interface LibrarySyncPanelModel {
  count: number;
  buttonText: string;
  conflicts: (PanelRow & { scope: string; explanation: string; localLabel: string; remoteLabel: string })[];
  unassigned: PanelList<PanelRow & { differs: boolean }> & { assignable: number; someDiffer: boolean; assignAllText: string; canAssignAll: boolean };
  staleDeleted: PanelList<PanelRow>;
  failed: PanelList<PanelRow>;
  imagesDropped: PanelList<PanelRow>;
  persistError: boolean;
  lastError: boolean;
}

/** Null when nothing needs the user (the panel is not shown). */
export function librarySyncPanelModel(status: LibraryStatus): LibrarySyncPanelModel | null {
  const pulled = status.scopeSynced;
  const stale = status.unassigned.filter((entry) => entry.flag && "staleDeleted" in entry.flag);
  const loose = status.unassigned.filter((entry) => !(entry.flag && "staleDeleted" in entry.flag));
  const count =
    status.conflicts.length + (pulled ? loose.length + stale.length : 0) + status.failed.length + status.imagesDropped.length + (status.persistError ? 1 : 0);
  if (count === 0) return null;
  const assignable = loose.filter((entry) => !entry.flag).length;
  const whose = status.scope?.startsWith("org:") ? translate("dell’organizzazione") : translate("personale");
  return {
    count,
    buttonText: translatePlural(count, "Libreria dispositivi: {n} elemento richiede una scelta", "Libreria dispositivi: {n} elementi richiedono una scelta"),
    conflicts: status.conflicts.map((conflict) => {
      const texts = conflictTexts(conflict.type);
      return { kind: conflict.kind, id: conflict.id, scope: conflict.scope, explanation: texts.explanation, localLabel: texts.local, remoteLabel: texts.remote };
    }),
    unassigned: {
      ...capped(pulled ? loose.map((entry) => ({ kind: entry.kind, id: entry.id, differs: !!entry.flag && "differsFrom" in entry.flag })) : []),
      assignable,
      someDiffer: loose.some((entry) => entry.flag && "differsFrom" in entry.flag),
      assignAllText: translate("Assegna tutte alla libreria {0} ({1})", [whose, String(assignable)]),
      canAssignAll: status.scope !== null && assignable > 0,
    },
    staleDeleted: capped(pulled ? stale.map((entry) => ({ kind: entry.kind, id: entry.id })) : []),
    failed: capped(status.failed.map((entry) => ({ kind: entry.kind, id: entry.id }))),
    imagesDropped: capped(status.imagesDropped.map((entry) => ({ kind: entry.kind, id: entry.id }))),
    persistError: status.persistError !== null,
    lastError: status.lastError !== null,
  };
}
