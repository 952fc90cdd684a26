// The merge engine: when another client saved the open cloud project, either fast-forwards to the
// cloud copy (no local changes) or rebases the local patch onto it and saves the result, unless the
// analysis finds a conflict for the user. Plain TypeScript over injected dependencies
// (`createMergeEngine`); the page's instance is in `merge.ts`.
import type { MergeContext } from "../cloud/cloudProjects";
import { translate } from "../i18n";
import type { ProjectBundle } from "../model/bundle";
import { isRecord, type AnyRecord } from "../model/records";
import { analyzeMergeSafety, dependencyCheck, mergeConflictMessage, REPEATED_CONFLICT_MESSAGE, templatesDiffer, validateMergeContext, type DependencyFinding } from "./mergeAnalysis";
import { applyPatch, buildPatchOperations, type EntityChangesSnapshot, type PatchOperation } from "./patch";
import type { SyncOutcome } from "./syncEngine";

export type MergeState = "idle" | "checking-merge" | "rebasing" | "merge-conflict" | "merge-error";

export interface MergeConflict {
  reason: string;
  overlap: string[];
  message: string;
  dependency?: DependencyFinding;
}

export interface MergeSnapshot {
  state: MergeState;
  lastConflict: MergeConflict | null;
}

export interface EditStamp {
  history: number;
  external: number;
  dispatched: number;
}

export interface MergeBinding {
  cloudProjectId: string;
  getBundle(): ProjectBundle | AnyRecord | null;
  applyMergedBundle(bundle: AnyRecord): Promise<void>;
  getEditStamp(): EditStamp;
  isRenderSettled(): boolean;
}

export interface MergeEngineDeps {
  getSyncState(): { status: string; cloudRevision: number | null };
  hasUnsentAfterFailure(): boolean;
  markDirtyForMerge(): void;
  setRemoteNewer(flag: boolean, revision?: number | null): void;
  setLocalBaseRevision(revision: number): void;
  resumeAfterConflictResolved(revision: number, version: number): void;
  cancelPendingAutosync(): void;
  runSync(source: string): Promise<SyncOutcome>;
  snapshotEntityChanges(): EntityChangesSnapshot;
  hasOwnEditIntents(): boolean;
  loadCloudProject(id: string): Promise<{ bundle: AnyRecord; cloudRevision: number }>;
  getProjectMergeContext(id: string, baseRevision: number | null): Promise<MergeContext>;
  sleep?(ms: number): Promise<void>;
}

export const SETTLE_CHECKS = 20;
export const SETTLE_INTERVAL_MS = 25;
export const MERGE_ATTEMPTS = 3;

type Verdict = "ok" | "stale" | "gone";

interface Bound extends MergeBinding {
  number: number;
}

interface Stamp extends EditStamp {
  number: number;
  cloudProjectId: string;
}

export type MergeDecision = { ok: true; candidate: AnyRecord } | { ok: false; conflict: MergeConflict };

/**
 * The pure part of one attempt: the context's validity, the keys both sides touched, the cable code
 * templates, then the candidate (the local patch on the cloud copy) and its dependency check.
 */
export function decideMerge(localPatch: PatchOperation[], local: AnyRecord, context: unknown): MergeDecision {
  const refuse = (reason: string, overlap: string[], dependency?: DependencyFinding): MergeDecision => ({
    ok: false,
    conflict: { reason, overlap, message: mergeConflictMessage({ safe: false, reason }) ?? "", ...(dependency ? { dependency } : {}) },
  });
  const validation = validateMergeContext(context);
  if (!validation.valid) return refuse(validation.reason, []);
  const valid = context as AnyRecord;
  const remoteBundle = isRecord(valid.bundle) ? valid.bundle : {};
  const changeSets: unknown[] = Array.isArray(valid.changeSets) ? valid.changeSets : [];
  const safety = analyzeMergeSafety(localPatch, changeSets);
  if (!safety.safe) return refuse(safety.reason ?? "", safety.overlap);
  if (templatesDiffer(local, remoteBundle)) return refuse("project_wide_change", []);
  const candidate = applyPatch(remoteBundle, localPatch);
  const dependency = dependencyCheck({ localPatch, remoteChangeSets: changeSets, localBundle: local, remoteBundle, candidateBundle: candidate });
  if (!dependency.safe) return refuse(dependency.reason, [], dependency.dependency);
  return { ok: true, candidate };
}

const IDLE: MergeSnapshot = Object.freeze({ state: "idle", lastConflict: null });

export function createMergeEngine(deps: MergeEngineDeps) {
  const sleep = deps.sleep ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
  let snapshot: MergeSnapshot = IDLE;
  const listeners = new Set<() => void>();
  let binding: Bound | null = null;
  let bindingNumber = 0;
  let running: object | null = null;

  function setState(state: MergeState, lastConflict: MergeConflict | null = snapshot.lastConflict): void {
    if (snapshot.state === state && snapshot.lastConflict === lastConflict) return;
    snapshot = { state, lastConflict };
    for (const listener of [...listeners]) listener();
  }

  const current = (bound: Bound) => binding === bound;

  function bindMergeEngine(next: MergeBinding): void {
    bindingNumber += 1;
    binding = { ...next, number: bindingNumber };
    running = null;
  }

  function unbindMergeEngine(): void {
    bindingNumber += 1;
    binding = null;
    running = null;
    setState("idle", null);
  }

  function takeStamp(bound: Bound): Stamp {
    return { ...bound.getEditStamp(), number: bound.number, cloudProjectId: bound.cloudProjectId };
  }

  function checkStamp(stamp: Stamp): Verdict {
    const bound = binding;
    if (!bound || bound.number !== stamp.number || bound.cloudProjectId !== stamp.cloudProjectId) return "gone";
    const now = bound.getEditStamp();
    return now.history === stamp.history && now.external === stamp.external && now.dispatched === stamp.dispatched ? "ok" : "stale";
  }

  /** Up to 20 checks 25 ms apart; a binding that goes away ends the wait unsettled. */
  async function waitSettled(bound: Bound): Promise<boolean> {
    for (let check = 0; check < SETTLE_CHECKS; check += 1) {
      if (!current(bound)) return false;
      if (bound.isRenderSettled()) return true;
      if (check < SETTLE_CHECKS - 1) await sleep(SETTLE_INTERVAL_MS);
    }
    return false;
  }

  function conflict(reason: string, overlap: string[], message: string, dependency?: DependencyFinding): void {
    setState("merge-conflict", { reason, overlap, message, ...(dependency ? { dependency } : {}) });
  }

  const revisionOf = (context: unknown): number | null => (isRecord(context) && typeof context.currentRevision === "number" && Number.isFinite(context.currentRevision) ? context.currentRevision : null);

  async function fastForward(bound: Bound, revision: number): Promise<void> {
    // Never replace the document under a user who is typing.
    if (deps.hasOwnEditIntents()) {
      deps.setRemoteNewer(true, revision);
      return;
    }
    setState("rebasing");
    try {
      if (!(await waitSettled(bound))) {
        if (current(bound)) {
          deps.setRemoteNewer(true, revision);
          setState("idle");
        }
        return;
      }
      const stamp = takeStamp(bound);
      const loaded = await deps.loadCloudProject(bound.cloudProjectId);
      const verdict = checkStamp(stamp);
      if (verdict === "gone") return;
      if (verdict === "stale") {
        deps.setRemoteNewer(true, revision);
        setState("idle");
        return;
      }
      await bound.applyMergedBundle(loaded.bundle);
      if (!current(bound)) return;
      // The cloud's own copy is no change to send: synced, with the autosync the loading scheduled cancelled.
      deps.resumeAfterConflictResolved(loaded.cloudRevision, bound.getEditStamp().history);
      setState("idle");
    } catch {
      if (!current(bound)) return;
      deps.setRemoteNewer(true, revision);
      setState("merge-error");
    }
  }

  async function mergeWithLocal(bound: Bound, revision: number): Promise<void> {
    deps.markDirtyForMerge();
    setState("checking-merge");
    let lastSeen: number | null = null;
    let lastStale = false;
    for (let attempt = 0; attempt < MERGE_ATTEMPTS; attempt += 1) {
      lastStale = false;
      if (!(await waitSettled(bound))) {
        if (current(bound)) {
          deps.setRemoteNewer(true, lastSeen ?? revision);
          setState("idle");
        }
        return;
      }
      const local = bound.getBundle();
      const entities = deps.snapshotEntityChanges();
      if (!local) {
        setState("idle");
        return;
      }
      const localPatch = buildPatchOperations(entities, local);
      const stamp = takeStamp(bound);
      let context: MergeContext;
      try {
        context = await deps.getProjectMergeContext(bound.cloudProjectId, deps.getSyncState().cloudRevision);
      } catch {
        if (checkStamp(stamp) !== "gone") {
          deps.setRemoteNewer(true, null);
          setState("merge-error");
        }
        return;
      }
      const verdict = checkStamp(stamp);
      if (verdict === "gone") return;
      if (verdict === "stale") {
        lastSeen = revisionOf(context) ?? lastSeen;
        lastStale = true;
        continue;
      }
      const contextRevision = revisionOf(context);
      let decision: MergeDecision;
      try {
        decision = decideMerge(localPatch, local as AnyRecord, context);
      } catch {
        deps.setRemoteNewer(true, contextRevision ?? revision);
        setState("merge-error");
        return;
      }
      if (!decision.ok) {
        conflict(decision.conflict.reason, decision.conflict.overlap, decision.conflict.message, decision.conflict.dependency);
        deps.setRemoteNewer(true, contextRevision);
        return;
      }
      const candidate = decision.candidate;
      // Nothing was awaited since the stamp check, so the document is still the one analysed.
      if (checkStamp(stamp) !== "ok" || contextRevision === null) {
        if (current(bound)) {
          deps.setRemoteNewer(true, contextRevision ?? revision);
          setState("idle");
        }
        return;
      }
      setState("rebasing");
      try {
        await bound.applyMergedBundle(candidate);
      } catch {
        if (!current(bound)) return;
        deps.setRemoteNewer(true, contextRevision);
        setState("merge-error");
        return;
      }
      if (!current(bound)) return;
      deps.setLocalBaseRevision(contextRevision);
      deps.setRemoteNewer(false);
      const outcome = await deps.runSync("auto_merge");
      if (!current(bound)) return;
      if (outcome !== "conflict") {
        setState("idle");
        return;
      }
      setState("checking-merge");
    }
    if (lastStale) {
      deps.setRemoteNewer(true, lastSeen ?? revision);
      setState("idle");
      return;
    }
    // i18n-marked: REPEATED_CONFLICT_MESSAGE
    conflict("entity_overlap", [], translate(REPEATED_CONFLICT_MESSAGE));
  }

  /** A newer revision was announced: rebase, fast-forward, or only remember it. */
  async function onRemoteNewer(revision: number): Promise<void> {
    const bound = binding;
    if (!bound || running !== null) return;
    const status = deps.getSyncState().status;
    let work: (bound: Bound, revision: number) => Promise<void>;
    if (status === "dirty" || deps.hasUnsentAfterFailure()) {
      deps.cancelPendingAutosync();
      work = mergeWithLocal;
    } else if (status === "synced") {
      work = fastForward;
    } else {
      deps.setRemoteNewer(true, revision);
      return;
    }
    const run = {};
    running = run;
    try {
      await work(bound, revision);
    } finally {
      if (running === run && current(bound)) running = null;
    }
  }

  return {
    bindMergeEngine,
    unbindMergeEngine,
    onRemoteNewer,
    getMergeState: (): MergeSnapshot => snapshot,
    isMerging: () => running !== null,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export type MergeEngine = ReturnType<typeof createMergeEngine>;
