// Changing records without touching what does not change: every helper answers its input itself
// when nothing differs, so unchanged lists and records keep their identity.
import { mapList } from "../model/lists";

export { mapList };

type Keyed = { readonly id?: unknown };

/** The record with the fields set, or the record itself when each already holds its value. */
export function patched<T extends object>(record: T, patch: Readonly<Partial<T>> | Readonly<Record<string, unknown>>): T {
  const current = record as Record<string, unknown>;
  for (const [key, value] of Object.entries(patch)) {
    if (!Object.is(current[key], value) || !Object.hasOwn(current, key)) return { ...record, ...patch };
  }
  return record;
}

/** The record without the keys, or itself when it has none of them. */
export function without<T extends object>(record: T, keys: readonly string[]): T {
  if (!keys.some((key) => Object.hasOwn(record, key))) return record;
  const next = { ...record } as Record<string, unknown>;
  for (const key of keys) delete next[key];
  return next as T;
}

/** The record of that id through `change`; the same list when it is missing or unchanged. */
export function updateById<T extends Keyed>(list: readonly T[], id: unknown, change: (record: T) => T): readonly T[] {
  const index = list.findIndex((record) => record.id === id);
  if (index < 0) return list;
  const record = list[index]!;
  const next = change(record);
  if (next === record) return list;
  const copy = list.slice();
  copy[index] = next;
  return copy;
}

/** The records of these ids through `change`. */
export function updateByIds<T extends Keyed>(list: readonly T[], ids: Iterable<unknown>, change: (record: T) => T): readonly T[] {
  const wanted = new Set(ids);
  return wanted.size === 0 ? list : mapList(list, (record) => (wanted.has(record.id) ? change(record) : record));
}

/** The list without the records that match; the same list when none does. */
export function removeWhere<T>(list: readonly T[], remove: (record: T) => boolean): readonly T[] {
  const index = list.findIndex(remove);
  if (index < 0) return list;
  return list.filter((record, i) => !(i >= index && remove(record)));
}

/** The state with the key set, or the state itself when the key already holds that value. */
export function withField<S extends object, K extends keyof S>(state: S, key: K, value: S[K]): S {
  return Object.is(state[key], value) ? state : { ...state, [key]: value };
}

/** The state with several keys set, keeping it when none of them differs. */
export function withFields<S extends object>(state: S, fields: Partial<S>): S {
  for (const key of Object.keys(fields) as (keyof S)[]) {
    if (!Object.is(state[key], fields[key])) return { ...state, ...fields };
  }
  return state;
}
