// The undo and redo stacks. Each stack keeps its nearest state whole and every other state as the
// change that rebuilds it from its neighbour: the top-level values that differ, and for long lists
// only the records replaced, inserted or removed, as runs of the neighbour's list and new items.
// A step therefore costs memory in proportion to what it changed, pushing and popping touch only
// the changed lists, and the stacks are persistent (a push shares everything below it), so no
// step ever copies a stack.

/** Runs of the base list (`start`, `count`) or items of the rebuilt list the base lacks. */
type Run = { start: number; count: number } | readonly unknown[];

const isItems = (run: Run): run is readonly unknown[] => Array.isArray(run);

/** A list rebuilt from a base list: its first `head` items, the middle runs, its last `tail` items. */
interface ListSplice {
  head: number;
  tail: number;
  middle: readonly Run[];
}

type Change = { key: string; value: unknown } | { key: string; list: ListSplice } | { key: string; absent: true };

/** How to make one state from another, and what the rebuilt state carries beside it. */
interface Delta<Side> {
  changes: readonly Change[];
  side: Side | undefined;
}

interface Link<Side> {
  delta: Delta<Side>;
  below: Link<Side> | null;
}

export interface UndoStack<S extends object, Side = unknown> {
  readonly length: number;
  /** The nearest state, whole; null when the stack is empty. */
  readonly top: S | null;
  /** The states below it, each as the change from the one above. */
  readonly rest: Link<Side> | null;
}

const EMPTY: UndoStack<object> = Object.freeze({ length: 0, top: null, rest: null });

export function emptyStack<S extends object, Side>(): UndoStack<S, Side> {
  return EMPTY as UndoStack<S, Side>;
}

// Lists this short are kept whole: a splice would save nothing.
const SHORT_LIST = 32;

function firstIndexes(list: readonly unknown[], from: number, to: number): Map<unknown, number> {
  const index = new Map<unknown, number>();
  for (let i = from; i < to; i += 1) if (!index.has(list[i])) index.set(list[i], i);
  return index;
}

/** Runs that rebuild `target[t0, t1)` from `base[b0, b1)`. */
function middleRuns(base: readonly unknown[], b0: number, b1: number, target: readonly unknown[], t0: number, t1: number): Run[] {
  const runs: Run[] = [];
  // Same length: records replaced in place, the usual edit; otherwise look items up in the base.
  const inPlace = b1 - b0 === t1 - t0;
  let index: Map<unknown, number> | null = null;
  let items: unknown[] | null = null;
  let i = t0;
  while (i < t1) {
    let at: number | undefined;
    if (inPlace) {
      if (Object.is(base[b0 + i - t0], target[i])) at = b0 + i - t0;
    } else {
      index ??= firstIndexes(base, b0, b1);
      at = index.get(target[i]);
      if (at !== undefined && !Object.is(base[at], target[i])) at = undefined;
    }
    if (at === undefined) {
      (items ??= []).push(target[i]);
      i += 1;
      continue;
    }
    if (items) runs.push(items);
    items = null;
    let count = 1;
    while (i + count < t1 && at + count < b1 && Object.is(base[at + count], target[i + count])) count += 1;
    runs.push({ start: at, count });
    i += count;
  }
  if (items) runs.push(items);
  return runs;
}

/** The splice that rebuilds `target` from `base`; null when keeping `target` whole costs no more. */
function spliceOf(base: readonly unknown[], target: readonly unknown[]): ListSplice | null {
  if (target.length <= SHORT_LIST) return null;
  const shorter = Math.min(base.length, target.length);
  let head = 0;
  while (head < shorter && Object.is(base[head], target[head])) head += 1;
  let tail = 0;
  while (tail < shorter - head && Object.is(base[base.length - 1 - tail], target[target.length - 1 - tail])) tail += 1;
  const middle = middleRuns(base, head, base.length - tail, target, head, target.length - tail);
  let cost = 0;
  for (const run of middle) cost += isItems(run) ? run.length + 2 : 4;
  return cost < target.length ? { head, tail, middle } : null;
}

function applySplice(base: readonly unknown[], splice: ListSplice): unknown[] {
  const list = base.slice(0, splice.head);
  for (const run of splice.middle) {
    if (isItems(run)) for (const item of run) list.push(item);
    else for (let i = run.start; i < run.start + run.count; i += 1) list.push(base[i]);
  }
  for (let i = base.length - splice.tail; i < base.length; i += 1) list.push(base[i]);
  return list;
}

function deltaOf<Side>(base: object, target: object, side: Side | undefined): Delta<Side> {
  const from = base as Record<string, unknown>;
  const to = target as Record<string, unknown>;
  const changes: Change[] = [];
  for (const key of Object.keys(to)) {
    const value = to[key];
    const old = from[key];
    if (Object.is(old, value) && Object.hasOwn(from, key)) continue;
    const list = Array.isArray(value) && Array.isArray(old) ? spliceOf(old, value) : null;
    changes.push(list ? { key, list } : { key, value });
  }
  for (const key of Object.keys(from)) if (!Object.hasOwn(to, key)) changes.push({ key, absent: true });
  return { changes, side };
}

function applyDelta<S extends object>(base: S, delta: Delta<unknown>): S {
  const state = { ...base } as Record<string, unknown>;
  for (const change of delta.changes) {
    if ("absent" in change) delete state[change.key];
    else if ("list" in change) state[change.key] = applySplice(state[change.key] as readonly unknown[], change.list);
    else state[change.key] = change.value;
  }
  return state as S;
}

/**
 * The stack with `state` on top. The former top is kept from then on as the change from `state`,
 * with what `sideOf` gives for it.
 */
export function pushState<S extends object, Side>(stack: UndoStack<S, Side>, state: S, sideOf: (state: S) => Side | undefined): UndoStack<S, Side> {
  if (stack.top === null) return { length: 1, top: state, rest: null };
  return { length: stack.length + 1, top: state, rest: { delta: deltaOf(state, stack.top, sideOf(stack.top)), below: stack.rest } };
}

/** The stack without its top; the state below is rebuilt whole and handed its side record through `attach`. */
export function popState<S extends object, Side>(stack: UndoStack<S, Side>, attach: (state: S, side: Side | undefined) => void): UndoStack<S, Side> {
  const { top, rest } = stack;
  if (top === null || rest === null) return emptyStack();
  const below = applyDelta(top, rest.delta);
  attach(below, rest.delta.side);
  return { length: stack.length - 1, top: below, rest: rest.below };
}
