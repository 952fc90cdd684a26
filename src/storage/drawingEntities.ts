// A local project keeps its drawings' entities inline, and a floor plan can hold millions of them.
// Putting the document into the database copies it whole on the page's thread at every save, so
// the stored document keeps each drawing's entities apart: packed into typed arrays (copied as
// buffers), in records of their own keyed per project, written only when a drawing's entity list
// is a new one. Loading puts them back; documents stored before this hold their entities inline
// and load as they are. The bundle, backups and the cloud form never see any of this.
import { forgetPackedForm, isPackedEntities, packedFormOf, packEntities, unpackEntitiesInSlices, type PackedEntities } from "../drawing/entityPacking";
import type { VectorEntity } from "../drawing/types";
import { isRecord, type AnyRecord } from "../model/records";
import { randomBase36 } from "../model/ids";

export const ENTITIES_STORE = "drawingEntities";

/** What a stored document's drawing carries in place of its entities. */
export interface StoredEntitiesRef {
  key: string;
  count: number;
}

export interface EntityRecord {
  key: string;
  projectId: string;
  packed: PackedEntities;
}

// Entity lists known to be stored, and under which project and key. Drawings are replaced, never
// changed in place, so a list that is still the same object still has the same entities.
const storedLists = new WeakMap<readonly VectorEntity[], { projectId: string; key: string }>();

export interface SplitDocument {
  /** The document to store: drawings with entities carry a reference instead. */
  document: unknown;
  /** Every key the document refers to. */
  referenced: Set<string>;
  /** Lists not stored yet, to write with the document. */
  writes: { key: string; entities: readonly VectorEntity[] }[];
  /** Lists the document refers to that should be stored already, should the record be missing. */
  kept: { key: string; entities: readonly VectorEntity[] }[];
}

function newKey(projectId: string, drawingId: unknown): string {
  return `${projectId}/${typeof drawingId === "string" ? drawingId : "drawing"}/${Date.now().toString(36)}${randomBase36(6)}`;
}

/** The document as it is stored, with what must be written beside it. */
export function splitDocument(projectId: string, bundle: unknown): SplitDocument {
  const split: SplitDocument = { document: bundle, referenced: new Set(), writes: [], kept: [] };
  if (!isRecord(bundle) || !Array.isArray(bundle.drawings)) return split;
  let changed = false;
  const drawings = (bundle.drawings as unknown[]).map((drawing) => {
    if (!isRecord(drawing) || !Array.isArray(drawing.vectorEntities) || drawing.vectorEntities.length === 0) return drawing;
    const entities = drawing.vectorEntities as VectorEntity[];
    const known = storedLists.get(entities);
    let key: string;
    if (known && known.projectId === projectId) {
      key = known.key;
      split.kept.push({ key, entities });
    } else {
      key = newKey(projectId, drawing.id);
      split.writes.push({ key, entities });
    }
    split.referenced.add(key);
    changed = true;
    const stored: AnyRecord = { ...drawing, vectorEntities: [], storedEntities: { key, count: entities.length } satisfies StoredEntitiesRef };
    return stored;
  });
  if (changed) split.document = { ...bundle, drawings };
  return split;
}

export function entityRecord(projectId: string, key: string, entities: readonly VectorEntity[]): EntityRecord {
  return { key, projectId, packed: packedFormOf(entities) ?? packEntities(entities) };
}

/** After the write committed: these lists are stored, and their packed forms need not be kept. */
export function rememberStored(projectId: string, lists: readonly { key: string; entities: readonly VectorEntity[] }[]): void {
  for (const { key, entities } of lists) {
    storedLists.set(entities, { projectId, key });
    forgetPackedForm(entities);
  }
}

/** The keys a stored document refers to. */
export function referencedKeys(document: unknown): string[] {
  if (!isRecord(document) || !Array.isArray(document.drawings)) return [];
  const keys: string[] = [];
  for (const drawing of document.drawings as unknown[]) {
    const ref = isRecord(drawing) && isRecord(drawing.storedEntities) ? drawing.storedEntities : null;
    if (ref && typeof ref.key === "string") keys.push(ref.key);
  }
  return keys;
}

/**
 * The document with its drawings' entities back in place, made between frames. A missing or
 * damaged record leaves its drawing without entities rather than failing the whole project.
 */
export async function joinDocument(projectId: string, document: unknown, records: ReadonlyMap<string, unknown>): Promise<unknown> {
  if (!isRecord(document) || !Array.isArray(document.drawings) || referencedKeys(document).length === 0) return document;
  const drawings: unknown[] = [];
  for (const drawing of document.drawings as unknown[]) {
    const ref = isRecord(drawing) && isRecord(drawing.storedEntities) ? drawing.storedEntities : null;
    if (!ref || !isRecord(drawing)) {
      drawings.push(drawing);
      continue;
    }
    const { storedEntities: _ref, ...rest } = drawing;
    const record = records.get(String(ref.key));
    const packed = isRecord(record) ? record.packed : undefined;
    if (!isPackedEntities(packed)) {
      console.warn("[project-store] the entities of a drawing are missing", ref.key);
      drawings.push({ ...rest, vectorEntities: [] });
      continue;
    }
    const entities = await unpackEntitiesInSlices(packed);
    forgetPackedForm(entities);
    storedLists.set(entities, { projectId, key: String(ref.key) });
    drawings.push({ ...rest, vectorEntities: entities });
  }
  return { ...document, drawings };
}
