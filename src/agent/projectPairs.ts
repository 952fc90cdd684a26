// How consents, the read model and proposals name one project: a local id, a cloud id, or both.
// Ids are checked here before they go anywhere near a store or a backend query.
import { isRecord } from "../model/records";

export interface ProjectPair {
  readonly localId: string | null;
  readonly cloudId: string | null;
}

const PROJECT_ID = /^[A-Za-z0-9_-]{1,64}$/;

export function isProjectId(value: unknown): value is string {
  return typeof value === "string" && PROJECT_ID.test(value);
}

/** Two pairs are the same project when their keys are equal. */
export function pairKey(pair: ProjectPair): string {
  return `${pair.localId ?? ""}|${pair.cloudId ?? ""}`;
}

export function normalizePair(value: unknown): ProjectPair | null {
  if (!isRecord(value)) return null;
  const localId = value.localId ?? null;
  const cloudId = value.cloudId ?? null;
  if (localId === null && cloudId === null) return null;
  if (localId !== null && !isProjectId(localId)) return null;
  if (cloudId !== null && !isProjectId(cloudId)) return null;
  return Object.freeze({ localId, cloudId });
}

/** The pairs in input order without later duplicates, or null when the list is not acceptable. */
export function normalizePairList(value: unknown, options: { allowEmpty: boolean; max: number }): ProjectPair[] | null {
  if (!Array.isArray(value) || value.length > options.max) return null;
  if (value.length === 0 && !options.allowEmpty) return null;
  const seen = new Set<string>();
  const pairs: ProjectPair[] = [];
  for (const entry of value) {
    const pair = normalizePair(entry);
    if (pair === null) return null;
    const key = pairKey(pair);
    if (seen.has(key)) continue;
    seen.add(key);
    pairs.push(pair);
  }
  return pairs;
}
