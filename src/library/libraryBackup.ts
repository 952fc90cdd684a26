// The device library backup: one JSON file with the five library kinds (each as the JSON text the
// older versions kept in local storage), a readable snapshot of the effective library and,
// optionally, the product photos; and reading such a file back without touching anything present.
// The library, the photo store and the limits are given by the caller.
import { translate, translatePlural } from "../i18n";
import { isRecord, type AnyRecord, type DeviceType } from "../model/records";
import { base64ToBytes, bytesToBase64 } from "../platform/base64";
import { getRackAccessoryTypeOverride, getRackAccessoryTypes } from "./accessoryTypes";
import { isImageAssetId, stripLibraryImages, type ImageSlot } from "./deviceImages";
import { DEVICE_LIBRARY, getDeviceTypeOverride, getLiveDeviceType, listCustomDeviceTypes } from "./deviceLibrary";
import { LIBRARY_KINDS, LIBRARY_STORAGE_KEYS, type LibraryKind, type LibraryListEntry } from "./libraryStore";
import { getPortTypes } from "./signalTypes";

const LIST_KINDS: ReadonlySet<LibraryKind> = new Set(["custom_device", "device_type_history"]);
export const PHOTO_KINDS: readonly LibraryKind[] = ["custom_device", "device_type_override", "device_type_history"];
const SLOTS: readonly ImageSlot[] = ["front", "rear"];
const FORBIDDEN_IDS = new Set(["", "__proto__", "constructor", "prototype"]);

export interface BackupLimits {
  fileBytes: number;
  jsonRoom: number;
  photoBase64Chars: number;
  photosPersonal: number;
  photosOrganisation: number;
  photosTotalChars: number;
}

export const BACKUP_LIMITS: BackupLimits = {
  fileBytes: 157_286_400,
  jsonRoom: 1_048_576,
  photoBase64Chars: 5_600_000,
  photosPersonal: 100,
  photosOrganisation: 1_000,
  photosTotalChars: 157_286_400,
};

export const photoCost = (bytes: number): number => Math.ceil(bytes / 3) * 4 + 256;

/** What the backup reads and writes of the open library. */
export interface BackupLibrary {
  list(kind: LibraryKind): readonly LibraryListEntry[];
  get(kind: LibraryKind, id: string): AnyRecord | undefined;
  scope(): string | null;
  owner(): string | null;
  isKnownDeleted(kind: LibraryKind, id: string, data: unknown, scope: string): boolean;
  putMany(items: readonly { kind: LibraryKind; id: string; data: AnyRecord }[]): number;
}

/** The product photo store: a read gives the bytes or null; an upload answers the new asset id. */
export interface BackupPhotos {
  read(scope: string, assetId: string): Promise<Blob | null>;
  upload(scope: string, file: Blob): Promise<{ assetId?: unknown }>;
}

export interface MissingImage {
  entryKind: LibraryKind;
  entryId: string;
  slot: ImageSlot;
  assetId: string;
}

export interface BackupImage {
  assetId: string;
  mimeType: string;
  data: string;
}

export function backupFileName(createdAt: string): string {
  return `zunta-device-library-backup-${createdAt.replace(/[:.]/g, "-")}.json`;
}

// --- export ------------------------------------------------------------------------------

function kindText(kind: LibraryKind, entries: readonly LibraryListEntry[]): string {
  if (LIST_KINDS.has(kind)) return JSON.stringify(entries.map(({ id, data }) => ({ ...data, id })));
  const byId: Record<string, AnyRecord> = {};
  for (const { id, data } of entries) byId[id] = data;
  return JSON.stringify(byId);
}

function rackViewsOf(type: DeviceType): AnyRecord | undefined {
  const views: AnyRecord = {};
  for (const key of ["drawing", "drawingTop", "rear"] as const) if (type[key] !== undefined && type[key] !== null) views[key] = type[key];
  return Object.keys(views).length > 0 ? views : undefined;
}

/** A readable form of the effective library; the import never reads it. */
export function resolvedLibrary(generatedAt: string): AnyRecord {
  const device = (type: DeviceType, source: string, hasOverride: boolean) => {
    const rackViews = rackViewsOf(type);
    return { ...type, source, hasOverride, ...(rackViews ? { rackViews } : {}) };
  };
  const builtIn = new Set(DEVICE_LIBRARY.map((type) => type.id));
  return {
    schemaVersion: 1,
    generatedAt,
    devices: [
      ...DEVICE_LIBRARY.map((type) => device(getLiveDeviceType(type.id) ?? type, "builtin", getDeviceTypeOverride(type.id) !== undefined)),
      ...listCustomDeviceTypes()
        .filter((type) => !builtIn.has(type.id))
        .map((type) => device(type, "custom", false)),
    ],
    portTypes: [...getPortTypes()],
    rackAccessories: getRackAccessoryTypes().map((type) => ({ ...type, hasOverride: getRackAccessoryTypeOverride(type.id) !== undefined })),
  };
}

/** Every photo reference of an entry: its `images`, then those of its `snapshot`; front, then rear. */
function photoRefs(data: unknown): { where: "images" | "snapshot"; slot: ImageSlot; assetId: string }[] {
  const refs: { where: "images" | "snapshot"; slot: ImageSlot; assetId: string }[] = [];
  if (!isRecord(data)) return refs;
  const from = (images: unknown, where: "images" | "snapshot") => {
    if (!isRecord(images)) return;
    for (const slot of SLOTS) {
      const value = images[slot];
      if (isRecord(value) && isImageAssetId(value.assetId)) refs.push({ where, slot, assetId: value.assetId });
    }
  };
  from(data.images, "images");
  if (isRecord(data.snapshot)) from(data.snapshot.images, "snapshot");
  return refs;
}

const utf8Bytes = (text: string) => new TextEncoder().encode(text).length;

export interface BuiltBackup {
  text: string;
  missingImages: number;
}

export async function buildLibraryBackup(
  library: Pick<BackupLibrary, "list" | "scope">,
  photos: Pick<BackupPhotos, "read"> | null,
  options: { includeImages: boolean; now?: Date; limits?: BackupLimits },
): Promise<BuiltBackup> {
  const limits = options.limits ?? BACKUP_LIMITS;
  const createdAt = (options.now ?? new Date()).toISOString();
  const localStorage: Record<string, string> = {};
  for (const kind of LIBRARY_KINDS) localStorage[LIBRARY_STORAGE_KEYS[kind]] = kindText(kind, library.list(kind));
  const base: AnyRecord = { backupType: "zunta-device-library", backupVersion: 1, createdAt, localStorage, resolvedLibrary: resolvedLibrary(createdAt) };
  const plain = JSON.stringify(base, null, 2);
  if (!options.includeImages) return { text: plain, missingImages: 0 };

  const scope = library.scope();
  const read = async (assetId: string): Promise<Blob | null> => {
    if (scope === null || !photos) return null;
    try {
      return await photos.read(scope, assetId);
    } catch {
      return null;
    }
  };
  const walk = async (budget: number) => {
    const images: BackupImage[] = [];
    const missing: MissingImage[] = [];
    const leftOut = new Set<string>();
    const seen = new Set<string>();
    let total = 0;
    for (const kind of PHOTO_KINDS) {
      for (const { id, data } of library.list(kind)) {
        for (const { slot, assetId } of photoRefs(data)) {
          if (!seen.has(assetId)) {
            seen.add(assetId);
            // With no room at all nothing is read.
            const blob = budget > 0 ? await read(assetId) : null;
            const cost = blob ? photoCost(blob.size) : 0;
            if (blob && total + cost <= budget) {
              total += cost;
              images.push({ assetId, mimeType: blob.type || "image/jpeg", data: bytesToBase64(new Uint8Array(await blob.arrayBuffer())) });
            } else leftOut.add(assetId);
          }
          if (leftOut.has(assetId)) missing.push({ entryKind: kind, entryId: id, slot, assetId });
        }
      }
    }
    const out: AnyRecord = { ...base };
    if (images.length > 0) out.images = images;
    if (missing.length > 0) out.missingImages = missing;
    return { text: JSON.stringify(out, null, 2), missingImages: missing.length };
  };
  const built = await walk(Math.max(0, limits.fileBytes - utf8Bytes(plain) - limits.jsonRoom));
  if (utf8Bytes(built.text) <= limits.fileBytes) return built;
  return walk(0);
}

export function missingImagesMessage(count: number): string {
  if (count === 0) return "";
  return translatePlural(
    count,
    "{n} immagine prodotto non è stata inclusa nel backup (non disponibile o oltre il limite di 150 MiB): è elencata nel file.",
    "{n} immagini prodotto non sono state incluse nel backup (non disponibili o oltre il limite di 150 MiB): sono elencate nel file.",
  );
}

// --- reading a file ------------------------------------------------------------------------

export type ReadBackup = { ok: true; backup: AnyRecord } | { ok: false; message: string };

export const tooLargeMessage = () => translate("Il file supera i 150 MiB: non è un backup libreria che Zunta possa leggere.");
export const unsupportedFileMessage = () => translate("Formato non supportato: per ripristinare la libreria serve un file di backup .json.");

function section(backup: AnyRecord): AnyRecord {
  return isRecord(backup.localStorage) && !Array.isArray(backup.localStorage) ? backup.localStorage : backup;
}

function parseKind(text: unknown): unknown {
  if (typeof text !== "string") return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

const hasShape = (kind: LibraryKind, value: unknown) => (LIST_KINDS.has(kind) ? Array.isArray(value) : isRecord(value) && !Array.isArray(value));

/** The file's text read as a backup: too large, unreadable, or with none of the five kinds is refused. */
export function readBackupText(text: string, sizeBytes: number, limits: BackupLimits = BACKUP_LIMITS): ReadBackup {
  if (sizeBytes > limits.fileBytes) return { ok: false, message: tooLargeMessage() };
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { ok: false, message: translate("Il file scelto non è un backup libreria valido (JSON non leggibile).") };
  }
  // Any other JSON would read as a library with nothing missing: a failure shown as success.
  if (!isRecord(parsed) || Array.isArray(parsed) || !LIBRARY_KINDS.some((kind) => hasShape(kind, parseKind(section(parsed)[LIBRARY_STORAGE_KEYS[kind]])))) {
    return { ok: false, message: translate("Il file scelto non è un backup libreria valido.") };
  }
  return { ok: true, backup: parsed };
}

// --- planning the import ---------------------------------------------------------------------

export interface BackupCounts {
  customDevices: number;
  deviceOverrides: number;
  portOverrides: number;
  rackAccessoryOverrides: number;
  deviceTypeHistory: number;
  skippedDeleted: number;
  images: number;
}

const COUNT_OF: Record<LibraryKind, keyof BackupCounts> = {
  custom_device: "customDevices",
  device_type_override: "deviceOverrides",
  port_type_override: "portOverrides",
  rack_accessory_type_override: "rackAccessoryOverrides",
  device_type_history: "deviceTypeHistory",
};

export interface Attachment {
  kind: LibraryKind;
  id: string;
  slots: { where: "images" | "snapshot"; slot: ImageSlot; assetId: string; value: AnyRecord }[];
}

export interface ImportPlan {
  entries: { kind: LibraryKind; id: string; data: AnyRecord }[];
  attachments: Attachment[];
  /** Asset ids the new entries and attachments need, in order of appearance. */
  needed: string[];
  available: Map<string, { mimeType: string; data: string }>;
  counts: BackupCounts;
}

function candidates(kind: LibraryKind, value: unknown): [unknown, unknown][] {
  if (LIST_KINDS.has(kind)) return Array.isArray(value) ? value.map((entry) => [isRecord(entry) ? entry.id : undefined, entry]) : [];
  return isRecord(value) && !Array.isArray(value) ? Object.entries(value) : [];
}

function slotValue(data: AnyRecord, where: "images" | "snapshot", slot: ImageSlot): AnyRecord | null {
  const holder = where === "images" ? data.images : isRecord(data.snapshot) ? data.snapshot.images : undefined;
  const value = isRecord(holder) ? holder[slot] : undefined;
  return isRecord(value) && isImageAssetId(value.assetId) ? value : null;
}

export function planBackupImport(backup: AnyRecord, library: Pick<BackupLibrary, "get" | "scope" | "isKnownDeleted">, limits: BackupLimits = BACKUP_LIMITS): ImportPlan {
  const read = section(backup);
  const scope = library.scope();
  const counts: BackupCounts = { customDevices: 0, deviceOverrides: 0, portOverrides: 0, rackAccessoryOverrides: 0, deviceTypeHistory: 0, skippedDeleted: 0, images: 0 };
  const entries: ImportPlan["entries"] = [];
  const attachments: Attachment[] = [];
  for (const kind of LIBRARY_KINDS) {
    const taken = new Set<string>();
    for (const [id, data] of candidates(kind, parseKind(read[LIBRARY_STORAGE_KEYS[kind]]))) {
      if (typeof id !== "string" || FORBIDDEN_IDS.has(id) || !isRecord(data) || Array.isArray(data) || taken.has(id)) continue;
      taken.add(id);
      const existing = library.get(kind, id);
      if (existing) {
        if (!PHOTO_KINDS.includes(kind)) continue;
        const slots = photoRefs(data)
          .filter((ref) => slotValue(existing, ref.where, ref.slot) === null)
          .map((ref) => ({ ...ref, value: slotValue(data, ref.where, ref.slot)! }));
        if (slots.length > 0) attachments.push({ kind, id, slots });
        continue;
      }
      if (scope !== null && library.isKnownDeleted(kind, id, data, scope)) {
        counts.skippedDeleted += 1;
        continue;
      }
      entries.push({ kind, id, data });
      counts[COUNT_OF[kind]] += 1;
    }
  }
  const needed: string[] = [];
  const wanted = new Set<string>();
  const need = (assetId: string) => {
    if (!wanted.has(assetId)) {
      wanted.add(assetId);
      needed.push(assetId);
    }
  };
  for (const entry of entries) if (PHOTO_KINDS.includes(entry.kind)) photoRefs(entry.data).forEach((ref) => need(ref.assetId));
  for (const attachment of attachments) attachment.slots.forEach((slot) => need(slot.assetId));

  const available = new Map<string, { mimeType: string; data: string }>();
  const maxCount = typeof scope === "string" && scope.startsWith("org:") ? limits.photosOrganisation : limits.photosPersonal;
  let total = 0;
  for (const row of Array.isArray(backup.images) ? backup.images : []) {
    if (available.size >= maxCount) break;
    if (!isRecord(row) || !isImageAssetId(row.assetId) || typeof row.data !== "string" || row.data.length > limits.photoBase64Chars || available.has(row.assetId)) continue;
    if (total + row.data.length > limits.photosTotalChars) continue;
    total += row.data.length;
    available.set(row.assetId, { mimeType: typeof row.mimeType === "string" && row.mimeType !== "" ? row.mimeType : "application/octet-stream", data: row.data });
  }
  counts.images = needed.filter((assetId) => available.has(assetId)).length;
  return { entries, attachments, needed, available, counts };
}

export const planIsEmpty = (counts: BackupCounts): boolean =>
  counts.customDevices + counts.deviceOverrides + counts.portOverrides + counts.rackAccessoryOverrides + counts.deviceTypeHistory + counts.images === 0;

const skippedSentence = (counts: BackupCounts) =>
  counts.skippedDeleted > 0
    ? ` ${translatePlural(counts.skippedDeleted, "{n} elemento eliminato dal cloud da questa libreria viene saltato.", "{n} elementi eliminati dal cloud da questa libreria vengono saltati.")}`
    : "";

export function nothingMissingMessage(counts: BackupCounts): string {
  return translate("Questo backup non contiene nulla che manchi già in questa libreria: libreria dispositivi già completa, nessuna modifica necessaria.{0}", [skippedSentence(counts)]);
}

export function importQuestion(counts: BackupCounts): string {
  const parts = [
    translatePlural(counts.customDevices, "{n} dispositivo personalizzato", "{n} dispositivi personalizzati"),
    translatePlural(counts.deviceOverrides, "{n} modifica a dispositivi di catalogo", "{n} modifiche a dispositivi di catalogo"),
    translatePlural(counts.portOverrides, "{n} tipo di segnale personalizzato", "{n} tipi di segnale personalizzati"),
    translatePlural(counts.rackAccessoryOverrides, "{n} modifica ad accessori rack", "{n} modifiche ad accessori rack"),
    translatePlural(counts.deviceTypeHistory, "{n} versione di cronologia tipi", "{n} versioni di cronologia tipi"),
    translatePlural(counts.images, "{n} immagine prodotto", "{n} immagini prodotto"),
  ];
  const numbers = [counts.customDevices, counts.deviceOverrides, counts.portOverrides, counts.rackAccessoryOverrides, counts.deviceTypeHistory, counts.images];
  const listed = parts.filter((_, index) => numbers[index]! > 0).join(", ");
  return translate("Verranno ripristinati nella libreria aperta: {0}. Non verrà toccato nulla di già presente.{1} La pagina si ricaricherà al termine. Continuare?", [listed, skippedSentence(counts)]);
}

// --- photos and the write ----------------------------------------------------------------------

export interface Expect {
  owner: string | null;
  scope: string | null;
}

export interface PhotoOutcome {
  idMap: Map<string, string>;
  notImported: { assetId: string; reason: "no_library" | "no_bytes" | "rejected" }[];
  remaining: number;
  expect: Expect;
}

const statusOf = (error: unknown) => (isRecord(error) && typeof error.status === "number" ? error.status : null);

export async function restoreBackupPhotos(
  plan: Pick<ImportPlan, "needed" | "available">,
  library: Pick<BackupLibrary, "scope" | "owner">,
  photos: Pick<BackupPhotos, "upload"> | null,
  progress?: (state: { done: number; total: number }) => void,
): Promise<PhotoOutcome> {
  const expect: Expect = { owner: library.owner(), scope: library.scope() };
  const outcome: PhotoOutcome = { idMap: new Map(), notImported: [], remaining: 0, expect };
  if (plan.needed.length === 0) return outcome;
  if (expect.scope === null || !photos) {
    outcome.notImported = plan.needed.map((assetId) => ({ assetId, reason: "no_library" as const }));
    return outcome;
  }
  let done = 0;
  for (const [index, assetId] of plan.needed.entries()) {
    if (library.owner() !== expect.owner || library.scope() !== expect.scope) {
      outcome.remaining = plan.needed.length - index;
      break;
    }
    const row = plan.available.get(assetId);
    const bytes = row ? base64ToBytes(row.data) : null;
    if (!row || !bytes) {
      outcome.notImported.push({ assetId, reason: "no_bytes" });
      continue;
    }
    try {
      const answer = await photos.upload(expect.scope, new Blob([bytes], { type: row.mimeType }));
      if (isImageAssetId(answer.assetId)) outcome.idMap.set(assetId, answer.assetId);
      else outcome.notImported.push({ assetId, reason: "rejected" });
    } catch (error) {
      if (statusOf(error) === 429) {
        outcome.remaining = plan.needed.length - index;
        break;
      }
      outcome.notImported.push({ assetId, reason: "rejected" });
    }
    done += 1;
    progress?.({ done, total: plan.needed.length });
  }
  return outcome;
}

export function photoOutcomeMessage(outcome: Pick<PhotoOutcome, "idMap" | "notImported" | "remaining">): string {
  const parts: string[] = [];
  if (outcome.idMap.size > 0) parts.push(translatePlural(outcome.idMap.size, "{n} immagine prodotto ripristinata.", "{n} immagini prodotto ripristinate."));
  if (outcome.remaining > 0)
    parts.push(
      translatePlural(
        outcome.remaining,
        "Limite orario di caricamento raggiunto: {n} immagine non ancora ripristinata. Importa di nuovo lo stesso backup più tardi per completarla.",
        "Limite orario di caricamento raggiunto: {n} immagini non ancora ripristinate. Importa di nuovo lo stesso backup più tardi per completarle.",
      ),
    );
  if (outcome.notImported.length > 0)
    parts.push(
      translatePlural(
        outcome.notImported.length,
        "{n} immagine non ripristinata (non inclusa nel file o non accettata): la voce è stata ripristinata senza immagine.",
        "{n} immagini non ripristinate (non incluse nel file o non accettate): le voci sono state ripristinate senza immagine.",
      ),
    );
  return parts.join(" ");
}

export const libraryChangedMessage = () =>
  translate("La libreria aperta è cambiata durante l’importazione: l’operazione è stata interrotta e nessuna voce è stata scritta. Riprova dalla libreria giusta.");

function setSlot(data: AnyRecord, where: "images" | "snapshot", slot: ImageSlot, value: AnyRecord): AnyRecord {
  if (where === "images") return { ...data, images: { ...(isRecord(data.images) ? data.images : {}), [slot]: value } };
  const snapshot = isRecord(data.snapshot) ? data.snapshot : {};
  return { ...data, snapshot: { ...snapshot, images: { ...(isRecord(snapshot.images) ? snapshot.images : {}), [slot]: value } } };
}

/**
 * Writes the plan in one batch: false (nothing written) when the library changed since `expect`.
 * The library is read again first: a key that appeared meanwhile is left alone and an attachment
 * fills only slots still empty.
 */
export function writeBackupImport(plan: Pick<ImportPlan, "entries" | "attachments">, outcome: Pick<PhotoOutcome, "idMap" | "expect">, library: BackupLibrary): boolean {
  if (library.owner() !== outcome.expect.owner || library.scope() !== outcome.expect.scope) return false;
  const { idMap } = outcome;
  const items: { kind: LibraryKind; id: string; data: AnyRecord }[] = [];
  for (const { kind, id, data } of plan.entries) {
    if (library.get(kind, id) !== undefined) continue;
    let next = PHOTO_KINDS.includes(kind) ? stripLibraryImages(data) : data;
    if (PHOTO_KINDS.includes(kind)) {
      for (const ref of photoRefs(data)) {
        const uploaded = idMap.get(ref.assetId);
        if (uploaded) next = setSlot(next, ref.where, ref.slot, { ...slotValue(data, ref.where, ref.slot), assetId: uploaded });
      }
    }
    items.push({ kind, id, data: next });
  }
  for (const { kind, id, slots } of plan.attachments) {
    let current = library.get(kind, id);
    if (!current) continue;
    let touched = false;
    for (const { where, slot, assetId, value } of slots) {
      const uploaded = idMap.get(assetId);
      if (!uploaded || slotValue(current, where, slot) !== null) continue;
      current = setSlot(current, where, slot, { ...value, assetId: uploaded });
      touched = true;
    }
    if (touched) items.push({ kind, id, data: current });
  }
  if (items.length > 0) library.putMany(items);
  return true;
}

// --- the two actions as the library list runs them ---------------------------------------------

export interface BackupActions {
  library: BackupLibrary;
  photos: BackupPhotos | null;
  say(text: string): Promise<void>;
  confirm(text: string): Promise<boolean>;
  /** Saves through the file bridge; null when the user cancelled the dialog. */
  save(blob: Blob, name: string): Promise<unknown>;
  /** Resolves once the library's storage has written everything. */
  whenStored(): Promise<void>;
  /** The library's storage error, if writing failed. */
  storeError(): unknown;
  reload(): void;
  now?(): Date;
  limits?: BackupLimits;
}

export async function exportLibraryBackup(actions: BackupActions, includeImages: boolean): Promise<{ missingImages: number }> {
  const now = actions.now?.() ?? new Date();
  const built = await buildLibraryBackup(actions.library, actions.photos, { includeImages, now, limits: actions.limits });
  const saved = await actions.save(new Blob([built.text], { type: "application/json" }), backupFileName(now.toISOString()));
  if (saved !== null && built.missingImages > 0) await actions.say(missingImagesMessage(built.missingImages));
  return { missingImages: built.missingImages };
}

export type ImportResult = "refused" | "nothing" | "cancelled" | "changed" | "written" | "not-stored";

/** Reads a picked or dropped file and restores what the library lacks (the page reloads at the end). */
export async function importLibraryBackup(file: Pick<File, "size" | "text">, actions: BackupActions, progress?: (state: { done: number; total: number }) => void): Promise<ImportResult> {
  const limits = actions.limits ?? BACKUP_LIMITS;
  if (file.size > limits.fileBytes) {
    await actions.say(tooLargeMessage());
    return "refused";
  }
  const read = readBackupText(await file.text(), file.size, limits);
  if (!read.ok) {
    await actions.say(read.message);
    return "refused";
  }
  const plan = planBackupImport(read.backup, actions.library, limits);
  if (planIsEmpty(plan.counts)) {
    await actions.say(nothingMissingMessage(plan.counts));
    return "nothing";
  }
  if (!(await actions.confirm(importQuestion(plan.counts)))) return "cancelled";
  const outcome = await restoreBackupPhotos(plan, actions.library, actions.photos, progress);
  const message = photoOutcomeMessage(outcome);
  if (message !== "") await actions.say(message);
  if (!writeBackupImport(plan, outcome, actions.library)) {
    await actions.say(libraryChangedMessage());
    return "changed";
  }
  // Reloading before the storage has written would lose the restored entries; a failed write is
  // left on screen (the sync panel shows it) instead of reloading.
  await actions.whenStored();
  if (actions.storeError()) return "not-stored";
  actions.reload();
  return "written";
}
