// The automatic merge of two sides of 500 changes each on the generated large project, from the
// local document, its entity marks and the merge context in memory to the accepted candidate,
// against a plain diff of the same two documents (entity lists indexed by id, records and settings
// compared as JSON text), in alternating rounds; medians compared. With product replacements the
// figures of three documents are computed too. The goals are printed as RESULT lines (see ./run).
import { expect, it } from "vitest";
import { benchResults } from "../../e2e/benchPage";
import { PROJECT_BUNDLE_KEYS } from "../../src/model/bundle";
import type { AnyRecord } from "../../src/model/records";
import { decideMerge } from "../../src/sync/mergeEngine";
import { buildPatchOperations, entityKey, type PatchOperation } from "../../src/sync/patch";
import { generateProject } from "../model/generate";

const ROUNDS = 10;
const CHANGES = 500;
const results = benchResults();

const base = generateProject({ devices: 5_000, connections: 20_000 }) as unknown as AnyRecord;
const baseDevices = base.devices as AnyRecord[];
const typeIds = [...new Set(baseDevices.map((device) => String(device.typeId)))];

/** One side's 500 device changes (labels, or every tenth a product replacement) from `first` on. */
function side(first: number, replacements: boolean) {
  const devices = [...baseDevices];
  const dirty = new Set<string>();
  for (let i = 0; i < CHANGES; i += 1) {
    const at = first + i;
    const device = devices[at]!;
    const replace = replacements && i % 10 === 0;
    devices[at] = replace ? { ...device, typeId: typeIds.find((id) => id !== device.typeId)! } : { ...device, label: `${String(device.label)} (${first})` };
    dirty.add(entityKey("device", String(device.id)));
  }
  const document = { ...base, devices };
  return { document, marks: { dirtyKeys: dirty, deletedKeys: new Set<string>(), projectMetaDirty: false } };
}

function plainDiff(a: AnyRecord, b: AnyRecord): number {
  let differences = 0;
  for (const key of PROJECT_BUNDLE_KEYS) {
    const left = a[key];
    const right = b[key];
    // Settings, and lists of parts without ids (the code format), compare whole.
    const byId = (list: unknown) => Array.isArray(list) && list.every((record) => typeof (record as AnyRecord | null)?.id === "string");
    if (!byId(left) || !byId(right)) {
      if (JSON.stringify(left) !== JSON.stringify(right)) differences += 1;
      continue;
    }
    const index = new Map((left as AnyRecord[]).map((record) => [record.id, JSON.stringify(record)]));
    for (const record of right as AnyRecord[]) if (index.get(record.id) !== JSON.stringify(record)) differences += 1;
    const ids = new Set((right as AnyRecord[]).map((record) => record.id));
    for (const id of index.keys()) if (!ids.has(id)) differences += 1;
  }
  return differences;
}

function scenario(replacements: boolean) {
  const local = side(0, replacements);
  const remote = side(2_000, replacements);
  const operations: PatchOperation[] = buildPatchOperations(remote.marks, remote.document);
  const context = { currentRevision: 2, schemaVersion: 2, bundle: remote.document, changeSets: [{ patchSchemaVersion: 1, operations }], historyIncomplete: false };
  return { local, remote, context };
}

function measure(what: string, replacements: boolean, goal: number): void {
  const { local, remote, context } = scenario(replacements);
  const merged: number[] = [];
  const baseline: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    // Fresh copies each round, as a context arrives parsed from the network: nothing computed for
    // an earlier round's records (effective types, PoE analyses) is found again.
    const document = structuredClone(local.document);
    const arrived = structuredClone(context);
    let start = performance.now();
    const decision = decideMerge(buildPatchOperations(local.marks, document), document, arrived);
    merged.push(performance.now() - start);
    expect(decision.ok).toBe(true);
    start = performance.now();
    expect(plainDiff(local.document, remote.document)).toBe(2 * CHANGES);
    baseline.push(performance.now() - start);
  }
  results.ratio(what, merged, baseline, goal);
}

it("merges two sides of 500 changes against a plain diff of the two documents", () => {
  measure("merge-500-each", false, 0.2);
  measure("merge-500-each-with-replacements", true, 1);
  results.write();
});
