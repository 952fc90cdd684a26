// Canonical JSON: one text for one value, whatever the key order or the undefined members. The
// library's content hashes, the revisions' hashes and the backup's digest all read it.

/** Keys an object lists first in ascending number order, whatever the order they were set in. */
const INDEX_KEY = /^(?:0|[1-9]\d*)$/;

class IndexKeys extends Error {}

/**
 * A copy with every object's keys set in sorted order, for the engine's own JSON.stringify: building
 * the text piece by piece is several times slower on a large project. Objects with index-like keys
 * cannot hold a sorted order, so they send the whole value down the slow path.
 */
function sortedCopy(value: unknown): unknown {
  if (value === null || typeof value !== "object") return typeof value === "function" || typeof value === "symbol" ? null : value;
  if (Array.isArray(value)) {
    const out: unknown[] = new Array<unknown>(value.length);
    for (let i = 0; i < value.length; i += 1) out[i] = value[i] === undefined ? null : sortedCopy(value[i]);
    return out;
  }
  if (typeof (value as { toJSON?: unknown }).toJSON === "function") return value;
  const record = value as Record<string, unknown>;
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(record).sort()) {
    if (INDEX_KEY.test(key)) throw new IndexKeys();
    const member = record[key];
    if (member !== undefined) out[key] = sortedCopy(member);
  }
  return out;
}

function canonicalText(value: unknown): string {
  if (value === undefined) return "null";
  if (Array.isArray(value)) return `[${value.map((item) => canonicalText(item === undefined ? null : item)).join(",")}]`;
  if (value !== null && typeof value === "object" && typeof (value as { toJSON?: unknown }).toJSON !== "function") {
    const record = value as Record<string, unknown>;
    const members = Object.keys(record)
      .filter((key) => record[key] !== undefined)
      .sort()
      .map((key) => `${JSON.stringify(key)}:${canonicalText(record[key])}`);
    return `{${members.join(",")}}`;
  }
  return JSON.stringify(value) ?? "null";
}

/** JSON with object keys sorted by code unit and undefined members dropped; undefined alone is `null`. */
export function canonicalJson(value: unknown): string {
  try {
    return JSON.stringify(sortedCopy(value)) ?? "null";
  } catch (error) {
    if (error instanceof IndexKeys) return canonicalText(value);
    throw error;
  }
}
