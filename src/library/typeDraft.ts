// The type page's draft of one library type and its "Salva": the changed fields, the copies
// prepared from another product, the ports as they were before their first change, and the save
// that merges the ports three ways and writes through libraryWrites.ts.
import { translate } from "../i18n";
import type { DeviceType, Port } from "../model/records";
import { validateCompositeType } from "../utils/kits";
import { deepEqual } from "../utils/typeSnapshots";
import { getLiveDeviceType, isLibraryTypeId } from "./deviceLibrary";
import { flushTypeVersion, saveCatalogueOverride, saveCustomType } from "./libraryWrites";
import { checkCopyIntent, type CopyIntent } from "./typeCopy";

export interface TypeDraft {
  /** Fields differing from the library type; undefined removes the member. */
  fields: Partial<DeviceType>;
  intents: CopyIntent[];
  /** The ports as they were before their first change in this draft. */
  portBase: Port[] | null;
}

export const EMPTY_DRAFT: TypeDraft = Object.freeze({ fields: Object.freeze({}), intents: [], portBase: null });

export const draftHasChanges = (draft: TypeDraft): boolean => Object.keys(draft.fields).length > 0;

/** The draft after an editor patch: fields equal to the library's leave it. */
export function changeDraft(draft: TypeDraft, libraryType: DeviceType, patch: Partial<DeviceType>): TypeDraft {
  const fields: Partial<DeviceType> = { ...draft.fields };
  for (const [key, value] of Object.entries(patch)) {
    if (deepEqual(value, libraryType[key])) delete fields[key];
    else fields[key] = value === undefined ? undefined : structuredClone(value);
  }
  const portsTouched = Object.hasOwn(patch, "ports");
  const portBase = draft.portBase ?? (portsTouched ? structuredClone(Array.isArray(libraryType.ports) ? libraryType.ports : []) : null);
  return { fields, intents: draft.intents, portBase };
}

export function withIntent(draft: TypeDraft, intent: CopyIntent): TypeDraft {
  return { ...draft, intents: [...draft.intents, intent] };
}

/** The library type with the draft applied, as the editor shows it. */
export function draftedType(libraryType: DeviceType, draft: TypeDraft): DeviceType {
  if (!draftHasChanges(draft)) return libraryType;
  const type: DeviceType = { ...libraryType, ...draft.fields };
  for (const [key, value] of Object.entries(draft.fields)) if (value === undefined) delete type[key];
  return type;
}

export type PortMerge = { ok: true; ports: Port[] } | { ok: false; portId: string };

function indexPorts(ports: unknown): Map<string, Port> | null {
  if (!Array.isArray(ports)) return new Map();
  const byId = new Map<string, Port>();
  for (const port of ports as Port[]) {
    if (typeof port?.id !== "string" || port.id === "" || byId.has(port.id)) return null;
    byId.set(port.id, port);
  }
  return byId;
}

/** Three-way merge of the draft's ports against their base and the library's current ports. */
export function mergePorts(base: readonly Port[], library: readonly Port[], draft: readonly Port[]): PortMerge {
  const b = indexPorts(base);
  const l = indexPorts(library);
  const d = indexPorts(draft);
  if (!b || !l || !d) return { ok: false, portId: "?" };
  const ids = [...l.keys(), ...[...d.keys()].filter((id) => !l.has(id))];
  const ports: Port[] = [];
  for (const id of ids) {
    const mine = d.get(id);
    const theirs = l.get(id);
    const before = b.get(id);
    let chosen: Port | undefined;
    if (deepEqual(mine, before)) chosen = theirs;
    else if (deepEqual(theirs, before) || deepEqual(theirs, mine)) chosen = mine;
    else return { ok: false, portId: id };
    if (chosen) ports.push(chosen);
  }
  return { ok: true, ports };
}

export interface SaveDeps {
  /** Every library type, for the kit check. */
  allTypes(): readonly DeviceType[];
  scope(): string | null;
  /** The library store's last save error (a new object for every new one). */
  saveError(): { message: string } | null;
}

export type SaveOutcome = { ok: true; draft: TypeDraft; wrote: boolean } | { ok: false; errors: string[]; draft: TypeDraft };

export function saveTypeDraft(typeId: string, draft: TypeDraft, deps: SaveDeps): SaveOutcome {
  if (!draftHasChanges(draft)) return { ok: true, draft: EMPTY_DRAFT, wrote: false };
  const current = getLiveDeviceType(typeId);
  const errors: string[] = [];
  const name = Object.hasOwn(draft.fields, "name") ? draft.fields.name : current?.name;
  if (typeof name !== "string" || name.trim() === "") errors.push(translate("Il nome del dispositivo è obbligatorio."));
  if (current) {
    const drafted = draftedType(current, draft);
    if (!validateCompositeType(drafted, deps.allTypes()).valid) errors.push(translate("La definizione del prodotto composito non è valida: correggi i componenti segnalati."));
  }
  if (errors.length > 0) return { ok: false, errors, draft };
  if (!current || current.unresolved) return { ok: false, errors: [translate("Tipo dispositivo non trovato in questa libreria.")], draft };

  const changed = new Set(Object.keys(draft.fields));
  const live = (id: string) => getLiveDeviceType(id);
  const stale = draft.intents.some((intent) => Object.keys(intent.sourceFields).some((field) => changed.has(field)) && !checkCopyIntent(intent, deps.scope(), live).ok);
  if (stale) {
    return {
      ok: false,
      errors: [
        translate(
          "La copia da altro prodotto non è più aggiornata (la libreria o il prodotto di origine sono cambiati): controlla i valori nella bozza e premi Salva di nuovo per confermarli.",
        ),
      ],
      draft: { ...draft, intents: [] },
    };
  }

  const fields: Partial<DeviceType> = { ...draft.fields };
  if (Object.hasOwn(fields, "ports") && draft.portBase) {
    const merge = mergePorts(draft.portBase, Array.isArray(current.ports) ? current.ports : [], Array.isArray(fields.ports) ? fields.ports : []);
    if (!merge.ok) {
      return { ok: false, errors: [translate("Le porte di questo prodotto sono state modificate altrove in modo incompatibile con la bozza (porta {0}): annulla le modifiche e riprova.", [merge.portId])], draft };
    }
    fields.ports = merge.ports;
  }

  const errorBefore = deps.saveError();
  let written: boolean;
  if (isLibraryTypeId(typeId)) written = saveCatalogueOverride(typeId, fields);
  else {
    const record: DeviceType = { ...current, ...fields, id: typeId };
    for (const [key, value] of Object.entries(fields)) if (value === undefined) delete record[key];
    written = saveCustomType(record);
  }
  flushTypeVersion(typeId);
  const errorAfter = deps.saveError();
  if (errorAfter && errorAfter !== errorBefore) return { ok: false, errors: [translate("Salvataggio non riuscito: {0}", [errorAfter.message])], draft };
  const readBack = getLiveDeviceType(typeId);
  const accepted =
    written &&
    readBack !== null &&
    Object.entries(fields).every(([key, value]) => (value === undefined && !isLibraryTypeId(typeId) ? readBack[key] === undefined : value === undefined || deepEqual(readBack[key], value)));
  if (!accepted) return { ok: false, errors: [translate("Salvataggio non riuscito: la libreria non ha accettato le modifiche.")], draft };
  return { ok: true, draft: EMPTY_DRAFT, wrote: true };
}
