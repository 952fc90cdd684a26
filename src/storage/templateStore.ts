// The project templates kept on this device: one record per template with its JSON text, each
// belonging to the account that saved it. The database is opened anew for every operation, like
// the other databases of the page, so the device wipe can always delete it.
import { translate } from "../i18n";
import { isRecord } from "../model/records";
import { checkProjectTemplate, TemplateError, type ProjectTemplate, type TemplateInclude } from "../utils/projectTemplate";
import { getRecord, runTransaction, withDatabase, type DatabaseSchema } from "./database";
import { getLocalDataOwner, requireLocalDataOwner } from "./localDataOwner";

const TEMPLATES = "templates";

export const TEMPLATE_DATABASE: DatabaseSchema = { name: "zunta-templates", stores: [{ name: TEMPLATES, keyPath: "id" }] };

export interface LocalTemplateRecord {
  id: string;
  ownerUserId: string;
  name: string;
  description: string;
  createdAt: string;
  include: TemplateInclude;
  sizeBytes: number;
  /** The whole template as JSON text. */
  json: string;
}

export type LocalTemplateSummary = Omit<LocalTemplateRecord, "json">;

const notFound = () => translate("Modello non trovato su questo dispositivo.");

const listeners = new Set<() => void>();

/** Called after every template saved or deleted; answers the function that stops it. */
export function subscribeLocalTemplates(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

function notify(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch (error) {
      queueMicrotask(() => {
        throw error;
      });
    }
  }
}

const ownedBy = (record: unknown, owner: string | null): record is LocalTemplateRecord =>
  owner !== null && isRecord(record) && record.ownerUserId === owner;

export async function saveLocalTemplate(template: ProjectTemplate): Promise<void> {
  const owner = requireLocalDataOwner();
  const json = JSON.stringify(template);
  const record: LocalTemplateRecord = {
    id: template.id,
    ownerUserId: owner,
    name: template.name,
    description: template.description,
    createdAt: template.createdAt,
    include: template.include,
    sizeBytes: json.length,
    json,
  };
  await withDatabase(TEMPLATE_DATABASE, (db) =>
    // The owner check and the write in one transaction: another account's template is never replaced.
    runTransaction(db, TEMPLATES, "readwrite", ({ tx, onResult, fail }) => {
      const store = tx.objectStore(TEMPLATES);
      onResult(store.get(record.id), (existing) => {
        if (existing !== undefined && !ownedBy(existing, owner)) {
          fail(new TemplateError(notFound()));
          return;
        }
        store.put(record);
      });
    }),
  );
  notify();
}

/** The current owner's templates without their text, by name. */
export async function listLocalTemplates(): Promise<LocalTemplateSummary[]> {
  const owner = getLocalDataOwner();
  if (owner === null) return [];
  const records = await withDatabase(TEMPLATE_DATABASE, (db) => getAllTemplates(db));
  const collator = new Intl.Collator("it");
  return records
    .filter((record) => ownedBy(record, owner))
    .map(({ json: _json, ...summary }) => summary)
    .sort((a, b) => collator.compare(a.name, b.name));
}

async function getAllTemplates(db: IDBDatabase): Promise<LocalTemplateRecord[]> {
  let values: unknown[] = [];
  await runTransaction(db, TEMPLATES, "readonly", ({ tx, onResult }) =>
    onResult(tx.objectStore(TEMPLATES).getAll(), (result) => {
      values = result;
    }),
  );
  return values.filter((value): value is LocalTemplateRecord => isRecord(value) && typeof value.id === "string");
}

/** Templates of every account on this device (the device-data report counts them all). */
export async function countLocalTemplates(): Promise<number> {
  let count = 0;
  await withDatabase(TEMPLATE_DATABASE, (db) =>
    runTransaction(db, TEMPLATES, "readonly", ({ tx, onResult }) =>
      onResult(tx.objectStore(TEMPLATES).count(), (result) => {
        count = result;
      }),
    ),
  );
  return count;
}

export async function loadLocalTemplate(id: string): Promise<ProjectTemplate> {
  const owner = getLocalDataOwner();
  const record = await withDatabase(TEMPLATE_DATABASE, (db) => getRecord(db, TEMPLATES, id));
  if (!ownedBy(record, owner)) throw new TemplateError(notFound());
  let parsed: unknown;
  try {
    if (typeof record.json !== "string") throw new TypeError("no text");
    parsed = JSON.parse(record.json);
  } catch {
    throw new TemplateError(translate("Modello danneggiato: non leggibile."));
  }
  return checkProjectTemplate(parsed);
}

export async function deleteLocalTemplate(id: string): Promise<void> {
  const owner = requireLocalDataOwner();
  let deleted = false;
  await withDatabase(TEMPLATE_DATABASE, (db) =>
    runTransaction(db, TEMPLATES, "readwrite", ({ tx, onResult }) => {
      const store = tx.objectStore(TEMPLATES);
      onResult(store.get(id), (existing) => {
        if (!ownedBy(existing, owner)) return;
        store.delete(id);
        deleted = true;
      });
    }),
  );
  if (deleted) notify();
}
