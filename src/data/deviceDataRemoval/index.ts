// Removing everything Zunta keeps on this device: an assessment of what exists nowhere else, two
// questions, then the wipe flag; the wipe itself runs at the next start (src/boot/deviceWipe.ts),
// before any module could open a database again.
import { formatNumber, markForTranslation, translate } from "../../i18n";
import type { ConfirmOptions } from "../../project/removal";
import { collectAttachmentBlobIds } from "../../storage/attachments";
import { LIBRARY_KEY_PREFIX, type KeyValueStorage } from "../../storage/libraryCache";
import { listProjectsDeviceWide, loadAllProjectBundlesDeviceWide } from "../../storage/projectStore";
import { listRecoveryCopiesDeviceWide } from "../../storage/recoveryCopies";
import { countLocalTemplates } from "../../storage/templateStore";
import { DRAFTS_KEY } from "../../support/drafts";

export type AtRiskKey = "local-projects" | "unsent-changes" | "attachments" | "library" | "recovery" | "templates" | "support-drafts";

export interface AtRiskItem {
  key: AtRiskKey;
  label: string;
  /** Null when its part could not be read: unknown, and so at risk. */
  count: number | null;
}

const LABELS: Record<AtRiskKey, string> = {
  "local-projects": markForTranslation("progetti solo su questo dispositivo (mai salvati nel cloud)"),
  "unsent-changes": markForTranslation("progetti cloud con modifiche non ancora caricate"),
  attachments: markForTranslation("foto e allegati (restano sempre solo sul dispositivo)"),
  library: markForTranslation("elementi della libreria dispositivi non ancora sincronizzati"),
  recovery: markForTranslation("copie di ripristino"),
  templates: markForTranslation("modelli di progetto locali"),
  "support-drafts": markForTranslation("bozze di richieste di supporto non inviate"),
};

/** The stores the assessment reads besides the two key-value storages, every owner's. */
export interface DeviceDataSources {
  listProjects(): Promise<readonly { cloudProjectId?: string; cloudDirty?: boolean }[]>;
  loadProjectDocuments(): Promise<readonly unknown[]>;
  countRecoveryCopies(): Promise<number>;
  countTemplates(): Promise<number>;
}

export const deviceDataSources: DeviceDataSources = {
  listProjects: listProjectsDeviceWide,
  loadProjectDocuments: loadAllProjectBundlesDeviceWide,
  countRecoveryCopies: async () => (await listRecoveryCopiesDeviceWide()).length,
  countTemplates: () => countLocalTemplates(),
};

type ReadableStorage = Pick<KeyValueStorage, "length" | "key" | "getItem">;

function keysOf(storage: ReadableStorage): string[] {
  const keys: string[] = [];
  for (let i = 0; i < storage.length; i += 1) {
    const key = storage.key(i);
    if (key !== null) keys.push(key);
  }
  return keys;
}

/** A stored value that must parse: a value that does not makes its part unknown. */
function parsed(storage: ReadableStorage, key: string): unknown {
  const text = storage.getItem(key);
  return text === null ? null : (JSON.parse(text) as unknown);
}

function entriesOf(value: unknown): unknown[] {
  if (value === null) return [];
  const entries = typeof value === "object" ? (value as { entries?: unknown }).entries : undefined;
  if (!Array.isArray(entries)) throw new Error("unreadable library record");
  return entries;
}

function countLibrary(storage: ReadableStorage | null): number {
  if (!storage) return 0;
  let count = 0;
  for (const key of keysOf(storage)) {
    if (!key.startsWith(LIBRARY_KEY_PREFIX)) continue;
    if (key.includes(":scope:")) {
      for (const entry of entriesOf(parsed(storage, key))) {
        const state = typeof entry === "object" && entry !== null ? (entry as { s?: unknown }).s : undefined;
        if (typeof state !== "string" && state !== undefined) throw new Error("unreadable library entry");
        if (state !== undefined && state !== "" && state !== "synced") count += 1;
      }
    } else if (key.endsWith(":unassigned")) {
      count += entriesOf(parsed(storage, key)).length;
    }
  }
  return count;
}

function countSupportDrafts(storage: ReadableStorage | null): number {
  if (!storage) return 0;
  let count = 0;
  for (const key of keysOf(storage)) {
    if (!key.startsWith(`${DRAFTS_KEY}:`)) continue;
    const drafts = parsed(storage, key);
    if (drafts === null) continue;
    if (typeof drafts !== "object") throw new Error("unreadable support drafts");
    for (const draft of Object.values(drafts as Record<string, unknown>)) {
      const fields = typeof draft === "object" && draft !== null ? (draft as { fields?: unknown }).fields : undefined;
      const texts = typeof fields === "object" && fields !== null ? Object.values(fields) : [];
      if (texts.some((text) => typeof text === "string" && text.trim() !== "")) count += 1;
    }
  }
  return count;
}

async function counted(read: () => number | Promise<number>): Promise<number | null> {
  try {
    return await read();
  } catch {
    return null;
  }
}

/**
 * What would be lost for good: each item with a count above 0, or with an unknown count when its
 * part could not be read (a failed read must warn, never count as nothing).
 */
export async function assessDeviceData(
  storage: ReadableStorage | null,
  libraryStorage: ReadableStorage | null,
  given: Partial<DeviceDataSources> = {},
): Promise<AtRiskItem[]> {
  const sources = { ...deviceDataSources, ...given };
  const projects = sources.listProjects();
  const [localProjects, unsentChanges, attachments, library, recovery, templates, supportDrafts] = await Promise.all([
    counted(async () => (await projects).filter((meta) => !meta.cloudProjectId).length),
    counted(async () => (await projects).filter((meta) => meta.cloudProjectId && meta.cloudDirty === true).length),
    counted(async () => collectAttachmentBlobIds(await sources.loadProjectDocuments()).size),
    counted(() => countLibrary(storage) + countLibrary(libraryStorage)),
    counted(() => sources.countRecoveryCopies()),
    counted(() => sources.countTemplates()),
    counted(() => countSupportDrafts(storage)),
  ]);
  const counts: [AtRiskKey, number | null][] = [
    ["local-projects", localProjects],
    ["unsent-changes", unsentChanges],
    ["attachments", attachments],
    ["library", library],
    ["recovery", recovery],
    ["templates", templates],
    ["support-drafts", supportDrafts],
  ];
  return counts
    .filter(([, count]) => count === null || count > 0)
    // i18n-marked: LABELS
    .map(([key, count]) => ({ key, label: translate(LABELS[key]), count }));
}

export { requestDeviceWipe, WIPE_FLAG_KEY } from "./flag";

export class DeviceWipeRequestError extends Error {
  constructor() {
    super(translate("Impossibile preparare la rimozione dei dati: lo spazio del browser non accetta modifiche. Nulla è stato rimosso."));
    this.name = "DeviceWipeRequestError";
  }
}

export interface DeviceDataRemovalSteps {
  confirm(message: string, options: ConfirmOptions): Promise<boolean | string>;
  signOut(): Promise<unknown>;
  assess(): Promise<AtRiskItem[]>;
  request(): void;
  reload(): void;
}

const itemLine = (item: AtRiskItem) =>
  item.count === null ? translate("numero sconosciuto di {0}", [item.label]) : `${formatNumber(item.count)} ${item.label}`;

/**
 * The two questions, then the flag, the sign-out and the reload. Rejects with
 * `DeviceWipeRequestError` when the flag cannot be stored: then no sign-out and no reload.
 */
export async function removeDeviceData(steps: DeviceDataRemovalSteps): Promise<"cancelled" | "requested"> {
  const first = await steps.confirm(
    translate(
      "Rimuovere da questo dispositivo tutti i dati di Zunta, anche quelli degli altri account che lo hanno usato? Verranno eliminati l’accesso salvato, i progetti con le loro copie locali e cronologie locali, le copie di ripristino, foto e allegati, i modelli locali, lo stato della libreria, le bozze e le preferenze. Restano intatti l’account, i progetti e le librerie nel cloud e i file che hai esportato. Chiudi prima le altre finestre o schede di Zunta.",
    ),
    { confirmLabel: translate("Continua"), cancelLabel: translate("Annulla") },
  );
  if (first !== true) return "cancelled";
  const atRisk = await steps.assess();
  if (atRisk.length > 0) {
    const second = await steps.confirm(
      translate(
        "ATTENZIONE — su questo dispositivo ci sono dati che non esistono altrove e andrebbero persi per sempre: {0}. Salva nel cloud o esporta ciò che vuoi conservare prima di continuare.",
        [atRisk.map(itemLine).join("; ")],
      ),
      { confirmLabel: translate("Elimina definitivamente"), cancelLabel: translate("Annulla") },
    );
    if (second !== true) return "cancelled";
  }
  try {
    steps.request();
  } catch {
    throw new DeviceWipeRequestError();
  }
  try {
    await steps.signOut();
  } catch {
    // The wipe removes the saved sign-in anyway.
  }
  steps.reload();
  return "requested";
}

/** The sign-in screen's line for the start-up wipe's result: empty when none ran. */
export function wipeResultMessage(result: { ok: boolean } | null | undefined): string {
  if (!result) return "";
  return result.ok
    ? translate("I dati di Zunta sono stati rimossi da questo dispositivo. L’account e i dati nel cloud sono intatti.")
    : translate(
        "Rimozione dei dati da questo dispositivo non completata: chiudi le altre finestre o schede di Zunta e riavvia l’app per terminarla.",
      );
}
