// The one identity-keeping list map, here so that loading (which may import nothing above the model)
// and the helpers in src/utils/records.ts share it.

/** Each record through `change`; the same list when every record comes back as itself. */
export function mapList<T>(list: readonly T[], change: (record: T, index: number) => T): readonly T[] {
  let next: T[] | null = null;
  for (let i = 0; i < list.length; i += 1) {
    const record = list[i]!;
    const result = change(record, i);
    if (result !== record) {
      next ??= list.slice();
      next[i] = result;
    }
  }
  return next ?? list;
}

/**
 * Whether a value read from outside (a stored document, an action) is a list. Unlike
 * `Array.isArray`, it keeps a typed list's element type instead of turning it into `any[]`.
 */
export function isList(value: unknown): value is readonly unknown[] {
  return Array.isArray(value);
}
