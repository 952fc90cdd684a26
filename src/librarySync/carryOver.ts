// Carrying the library a project needs from one scope into another (a personal library into an
// organisation's, before a move or an import there). The plan only reads; applying it writes the
// destination's entries after copying their product photos. The destination's own values always
// win: nothing of the destination is ever overwritten, only completed.
import { backendClient } from "../cloud/backendClient";
import { CloudError, toCloudError } from "../cloud/cloudError";
import { translate, translatePlural } from "../i18n";
import { DEVICE_LIBRARY, isLibraryTypeId } from "../library/deviceLibrary";
import { isImageAssetId } from "../library/deviceImages";
import { isRecord, type AnyRecord } from "../model/records";
import { getLocalDataOwner, noOwnerError } from "../storage/localDataOwner";
import { errorMessage } from "../platform/errorMessage";
import { sameContent, type LibraryKind } from "./libraryData";
import { getLibraryImageStore } from "./libraryImageStore";
import type { InsertOutcome, LibraryTransport, UpdateOutcome } from "./libraryTransport";

const CUSTOM: LibraryKind = "custom_device";
const OVERRIDE: LibraryKind = "device_type_override";
/** Type ids per read: the ids travel in the request's address. */
export const CARRY_IDS_PER_REQUEST = 50;

export interface CarryEntry {
  kind: LibraryKind;
  id: string;
  data: AnyRecord;
  /** The row's `updated_at`: the expected token of a later update. */
  token: string;
}

/** What the carry-over needs of the backend; the page's are `pageCarryOverServices()`. */
export interface CarryOverServices {
  /** The scope's custom devices and type overrides among these ids (at most 50). */
  fetchEntries(scope: string, ids: readonly string[]): Promise<CarryEntry[]>;
  insertEntry(scope: string, kind: LibraryKind, id: string, data: AnyRecord): Promise<InsertOutcome>;
  updateEntry(scope: string, kind: LibraryKind, id: string, data: AnyRecord, expectedToken: string): Promise<UpdateOutcome>;
  /** The copy's asset id in the destination scope. */
  copyImage(assetId: string, destScope: string): Promise<string>;
}

export interface PortConflict {
  typeId: string;
  typeName: string;
  missingPortIds: string[];
}

export interface CarryWrite {
  id: string;
  data: AnyRecord;
}

export interface CarryOverPlan {
  /** Custom types of the source the destination lacks: inserted as `custom_device`. */
  customTypes: CarryWrite[];
  /** Overrides of built-in types the destination has none of. */
  overrideInserts: CarryWrite[];
  /** Source overrides completing the destination's (its values win), guarded by its token. */
  overrideMerges: (CarryWrite & { expectedToken: string })[];
  /** Custom types the destination already has (nothing copied). */
  presentCustomTypeIds: string[];
  portConflicts: PortConflict[];
  /** Types found in neither library. */
  unresolved: string[];
}

export const emptyCarryOverPlan = (): CarryOverPlan => ({
  customTypes: [],
  overrideInserts: [],
  overrideMerges: [],
  presentCustomTypeIds: [],
  portConflicts: [],
  unresolved: [],
});

export const isEmptyPlan = (plan: CarryOverPlan) => plan.customTypes.length + plan.overrideInserts.length + plan.overrideMerges.length === 0;

/** The device type ids the documents use: devices' `typeId` and kit instances' `productTypeId`. */
export function usedDeviceTypeIds(documents: readonly unknown[]): string[] {
  const ids = new Set<string>();
  for (const document of documents) {
    if (!isRecord(document)) continue;
    for (const device of Array.isArray(document.devices) ? (document.devices as unknown[]) : []) {
      if (isRecord(device) && typeof device.typeId === "string" && device.typeId !== "") ids.add(device.typeId);
    }
    for (const kit of Array.isArray(document.kitInstances) ? (document.kitInstances as unknown[]) : []) {
      if (isRecord(kit) && typeof kit.productTypeId === "string" && kit.productTypeId !== "") ids.add(kit.productTypeId);
    }
  }
  return [...ids];
}

async function readScope(services: CarryOverServices, scope: string, ids: readonly string[]): Promise<Map<string, CarryEntry>> {
  const entries = new Map<string, CarryEntry>();
  for (let start = 0; start < ids.length; start += CARRY_IDS_PER_REQUEST) {
    for (const entry of await services.fetchEntries(scope, ids.slice(start, start + CARRY_IDS_PER_REQUEST))) {
      entries.set(`${entry.kind}|${entry.id}`, entry);
    }
  }
  return entries;
}

const portIds = (data: AnyRecord | undefined): string[] | null =>
  data && Array.isArray(data.ports) ? (data.ports as unknown[]).flatMap((port) => (isRecord(port) && typeof port.id === "string" ? [port.id] : [])) : null;

function missingPorts(typeId: string, source: AnyRecord, destination: AnyRecord): PortConflict | null {
  const theirs = portIds(destination);
  const ours = portIds(source);
  if (theirs === null || ours === null) return null;
  const have = new Set(theirs);
  const missing = ours.filter((id) => !have.has(id));
  if (missing.length === 0) return null;
  const named = [destination.name, source.name, DEVICE_LIBRARY.find((type) => type.id === typeId)?.name].find((name) => typeof name === "string" && name !== "");
  return { typeId, typeName: typeof named === "string" ? named : typeId, missingPortIds: missing };
}

const hasImages = (data: AnyRecord | undefined) => isRecord(data?.images) && Object.keys(data.images).length > 0;

/** What carrying `typeIds` from `sourceScope` into `destScope` would write. Reads only. */
export async function planCarryOver(services: CarryOverServices, sourceScope: string, destScope: string, typeIds: readonly string[]): Promise<CarryOverPlan> {
  const plan = emptyCarryOverPlan();
  const ids = [...new Set(typeIds)];
  if (ids.length === 0) return plan;
  const [source, destination] = await Promise.all([readScope(services, sourceScope, ids), readScope(services, destScope, ids)]);
  for (const id of ids) {
    if (!isLibraryTypeId(id)) {
      const theirs = destination.get(`${CUSTOM}|${id}`);
      const ours = source.get(`${CUSTOM}|${id}`);
      if (theirs) {
        plan.presentCustomTypeIds.push(id);
        const conflict = ours ? missingPorts(id, ours.data, theirs.data) : null;
        if (conflict) plan.portConflicts.push(conflict);
      } else if (ours) {
        plan.customTypes.push({ id, data: ours.data });
      } else {
        plan.unresolved.push(id);
      }
      continue;
    }
    const ours = source.get(`${OVERRIDE}|${id}`);
    if (!ours) continue;
    // A product code belongs to the library it was written in: it is never carried.
    const carried: AnyRecord = { ...ours.data };
    delete carried.partNumber;
    if (Object.keys(carried).length === 0) continue;
    const theirs = destination.get(`${OVERRIDE}|${id}`);
    if (!theirs) {
      plan.overrideInserts.push({ id, data: carried });
      continue;
    }
    const conflict = missingPorts(id, carried, theirs.data);
    if (conflict) plan.portConflicts.push(conflict);
    const merged: AnyRecord = { ...carried, ...theirs.data };
    // Photos only into a destination without any of its own.
    if (!hasImages(theirs.data) && hasImages(carried)) merged.images = carried.images;
    if (!sameContent(merged, theirs.data)) plan.overrideMerges.push({ id, data: merged, expectedToken: theirs.token });
  }
  return plan;
}

export interface CarryFailure {
  id: string;
  message: string;
}

export interface CarryOverResult {
  written: string[];
  failures: CarryFailure[];
  /** Photos that could not be copied and were left out of their entries. */
  droppedImages: number;
}

const IMAGE_SLOTS = ["front", "rear"] as const;

/** Writes the plan into `destScope`: photos first (each asset once), then the entries. */
export async function applyCarryOver(services: CarryOverServices, destScope: string, plan: CarryOverPlan): Promise<CarryOverResult> {
  const result: CarryOverResult = { written: [], failures: [], droppedImages: 0 };
  if (isEmptyPlan(plan)) return result;
  const copies = new Map<string, Promise<string>>();
  const copyOnce = (assetId: string) => {
    let copy = copies.get(assetId);
    if (!copy) {
      copy = services.copyImage(assetId, destScope);
      copies.set(assetId, copy);
    }
    return copy;
  };

  const withCopiedImages = async (data: AnyRecord): Promise<AnyRecord> => {
    if (!isRecord(data.images)) return data;
    const images: AnyRecord = { ...data.images };
    for (const slot of IMAGE_SLOTS) {
      const image = images[slot];
      if (!isRecord(image)) continue;
      try {
        if (!isImageAssetId(image.assetId)) throw new Error("no asset");
        images[slot] = { ...image, assetId: await copyOnce(image.assetId) };
      } catch {
        delete images[slot];
        result.droppedImages += 1;
      }
    }
    const next: AnyRecord = { ...data, images };
    if (Object.keys(images).length === 0) delete next.images;
    return next;
  };

  const write = async (id: string, work: () => Promise<InsertOutcome | UpdateOutcome>) => {
    try {
      const outcome = await work();
      if ("token" in outcome || outcome.failure === "exists") result.written.push(id);
      else if (outcome.failure === "stale") result.failures.push({ id, message: translate("la libreria di destinazione è cambiata nel frattempo") });
      else result.failures.push({ id, message: outcome.failure });
    } catch (error) {
      result.failures.push({ id, message: errorMessage(error) });
    }
  };

  // Photos first: an entry is written only with photos that exist in the destination.
  const customs = await Promise.all(plan.customTypes.map(async (entry) => ({ ...entry, data: await withCopiedImages(entry.data) })));
  const inserts = await Promise.all(plan.overrideInserts.map(async (entry) => ({ ...entry, data: await withCopiedImages(entry.data) })));
  const merges = await Promise.all(plan.overrideMerges.map(async (entry) => ({ ...entry, data: await withCopiedImages(entry.data) })));
  for (const entry of customs) await write(entry.id, () => services.insertEntry(destScope, CUSTOM, entry.id, entry.data));
  for (const entry of inserts) await write(entry.id, () => services.insertEntry(destScope, OVERRIDE, entry.id, entry.data));
  for (const entry of merges) await write(entry.id, () => services.updateEntry(destScope, OVERRIDE, entry.id, entry.data, entry.expectedToken));
  return result;
}

/**
 * Plan and apply in one step, for an import into another library: any entry not written fails
 * the whole step. Answers the plan and the custom types now present in the destination.
 */
export async function carryOverLibrary(
  services: CarryOverServices,
  sourceScope: string,
  destScope: string,
  typeIds: readonly string[],
): Promise<{ plan: CarryOverPlan; customTypeIds: string[] }> {
  const plan = await planCarryOver(services, sourceScope, destScope, typeIds);
  const result = await applyCarryOver(services, destScope, plan);
  if (result.failures.length > 0) {
    const n = result.failures.length;
    const reasons = result.failures
      .slice(0, 3)
      .map((failure) => failure.message)
      .join("; ");
    throw new CloudError(
      translatePlural(
        n,
        "Impossibile copiare la libreria nella destinazione ({n} voce: {0}). Nulla è stato spostato.",
        "Impossibile copiare la libreria nella destinazione ({n} voci: {0}). Nulla è stato spostato.",
        [reasons],
      ),
      "server",
    );
  }
  return { plan, customTypeIds: [...plan.presentCustomTypeIds, ...plan.customTypes.map((entry) => entry.id)] };
}

export function portConflictText(conflicts: readonly PortConflict[]): string {
  return translate(
    "Per {0} la libreria di destinazione ha già una definizione con meno porte di quelle usate dai cavi del progetto. Quelle porte non vengono copiate: i cavi restano e dal Project Health potrai ripristinarle nella libreria.",
    [conflicts.map((conflict) => conflict.typeName).join(", ")],
  );
}

/** What was copied, as the move's and the copy's result say it. */
export function copiedText(plan: CarryOverPlan, result: CarryOverResult): string {
  const written = new Set(result.written);
  const customs = plan.customTypes.filter((entry) => written.has(entry.id)).length;
  const overrides = [...plan.overrideInserts, ...plan.overrideMerges].filter((entry) => written.has(entry.id)).length;
  const parts: string[] = [];
  if (customs > 0) parts.push(translatePlural(customs, "un tipo dispositivo personalizzato", "{n} tipi dispositivo personalizzati"));
  if (overrides > 0) parts.push(translatePlural(overrides, "una modifica ai dispositivi", "{n} modifiche ai dispositivi"));
  const lines = parts.length > 0 ? [translate("Copiati nella libreria di destinazione: {0}.", [parts.join(" e ")])] : [];
  if (result.droppedImages > 0) {
    lines.push(
      translatePlural(
        result.droppedImages,
        "Un’immagine prodotto non è stata copiata: ricaricala dall’editor del prodotto.",
        "{n} immagini prodotto non sono state copiate: ricaricale dall’editor del prodotto.",
      ),
    );
  }
  return lines.join(" ");
}

/**
 * The library copy of the organisation page, without a move: the outcome in words. Throws only
 * when the plan cannot be read.
 */
export async function copyLibraryWithoutMove(
  services: CarryOverServices,
  sourceScope: string,
  destScope: string,
  typeIds: readonly string[],
): Promise<{ ok: boolean; message: string }> {
  const plan = await planCarryOver(services, sourceScope, destScope, typeIds);
  if (isEmptyPlan(plan)) {
    return { ok: true, message: plan.portConflicts.length > 0 ? portConflictText(plan.portConflicts) : translate("La libreria di destinazione ha già tutto quello che il progetto usa.") };
  }
  const result = await applyCarryOver(services, destScope, plan);
  if (result.failures.length > 0) {
    const n = result.failures.length;
    return { ok: false, message: translatePlural(n, "Copia non completa: {n} voce non scritta. Riprova.", "Copia non completa: {n} voci non scritte. Riprova.") };
  }
  const lines = [copiedText(plan, result)];
  if (plan.portConflicts.length > 0) lines.push(portConflictText(plan.portConflicts));
  return { ok: true, message: lines.filter((line) => line !== "").join(" ") };
}

/** The page's services: the signed-in account's backend and the file service's image copy. */
export function pageCarryOverServices(): CarryOverServices {
  const client = backendClient();
  // The transport stays in its own chunk, loaded on first use like the library's.
  const transportModule = import("./libraryTransport");
  let transport: Promise<LibraryTransport> | null = null;
  const theTransport = () => (transport ??= transportModule.then((module) => module.createLibraryTransport(client)));
  return {
    fetchEntries: async (scope, ids) => {
      const { withTimeout, TRANSPORT_TIMEOUT_MS } = await transportModule;
      return withTimeout(async () => {
        const { data, error } = await client
          .from("device_library_entries")
          .select("entry_kind, entry_id, data, updated_at")
          .eq("scope_key", scope)
          .in("entry_kind", [CUSTOM, OVERRIDE])
          .in("entry_id", [...ids]);
        if (error) throw toCloudError(error);
        return (Array.isArray(data) ? (data as unknown[]) : []).flatMap((row): CarryEntry[] =>
          isRecord(row) && (row.entry_kind === CUSTOM || row.entry_kind === OVERRIDE) && typeof row.entry_id === "string" && isRecord(row.data)
            ? [{ kind: row.entry_kind === CUSTOM ? CUSTOM : OVERRIDE, id: row.entry_id, data: row.data, token: String(row.updated_at) }]
            : [],
        );
      }, TRANSPORT_TIMEOUT_MS);
    },
    insertEntry: async (scope, kind, id, data) => {
      const account = getLocalDataOwner();
      if (account === null) throw noOwnerError();
      return (await theTransport()).insertEntry(scope, kind, id, data, account, { lift: false });
    },
    updateEntry: async (scope, kind, id, data, expectedToken) => (await theTransport()).updateEntry(scope, kind, id, data, expectedToken),
    copyImage: async (assetId, destScope) => (await getLibraryImageStore().copy(assetId, destScope)).assetId,
  };
}
