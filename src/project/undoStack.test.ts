import { describe, expect, it } from "vitest";
import { sameData } from "./project.fixture";
import { emptyStack, popState, pushState, type UndoStack } from "./undoStack";

type State = Record<string, unknown>;

function seeded(seed: number) {
  let state = seed >>> 0;
  return (below: number) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return Math.floor((state / 0x1_0000_0000) * below);
  };
}

/** The next state: lists edited in the ways reducers edit them, keys added and dropped, values replaced. */
function edited(state: State, random: (below: number) => number, step: number): State {
  const next: State = { ...state };
  const records = [...(state.records as unknown[])];
  switch (random(7)) {
    case 0:
      records[random(records.length)] = { id: `r${step}` };
      break;
    case 1:
      records.splice(random(records.length + 1), 0, { id: `new${step}` }, { id: `new${step}b` });
      break;
    case 2:
      for (let i = 0; i < 5; i += 1) records.splice(random(records.length), 1);
      break;
    case 3:
      records.reverse();
      break;
    case 4:
      next.tags = Array.from({ length: 40 }, () => `t${random(4)}`);
      break;
    case 5:
      if ("extra" in next) delete next.extra;
      else next.extra = { step };
      break;
    default:
      next.name = `n${step}`;
  }
  next.records = records;
  return next;
}

describe("undo stacks", () => {
  it.each([1, 2, 3])("seed %i: every state pushed comes back, in order, whole and with its side record", (seed) => {
    const random = seeded(seed);
    const side = new WeakMap<State, number>();
    const states: State[] = [{ name: "start", records: Array.from({ length: 60 }, (_, i) => ({ id: `r${i}` })), tags: ["a", "a", "b"] }];
    for (let step = 1; step < 300; step += 1) states.push(edited(states.at(-1)!, random, step));
    states.forEach((state, i) => side.set(state, i));
    let stack: UndoStack<State, number> = emptyStack();
    for (const state of states) stack = pushState(stack, state, (entry) => side.get(entry));
    expect(stack.length).toBe(states.length);
    const rebuilt = new WeakMap<State, number | undefined>();
    for (let i = states.length - 1; i >= 0; i -= 1) {
      expect(sameData(stack.top, states[i]), `state ${i}`).toBe(true);
      expect(side.get(stack.top!) ?? rebuilt.get(stack.top!)).toBe(i);
      stack = popState(stack, (state, record) => rebuilt.set(state, record));
    }
    expect(stack).toMatchObject({ length: 0, top: null });
  });

  it("a one-record edit of a long list keeps that record alone, not the list", () => {
    const records = Array.from({ length: 5000 }, (_, i) => ({ id: `r${i}` }));
    const edited = records.map((record, i) => (i === 2500 ? { id: "changed" } : record));
    const stack = pushState(pushState(emptyStack<State, never>(), { records }, () => undefined), { records: edited }, () => undefined);
    expect(JSON.stringify(stack.rest).length).toBeLessThan(200);
  });
});
