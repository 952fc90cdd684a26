import { describe, expect, it } from "vitest";
import { createDialogQueue, type DialogChoice } from "./dialogQueue";

async function answered(choice: DialogChoice, options?: Parameters<ReturnType<typeof createDialogQueue>["confirm"]>[1]) {
  const queue = createDialogQueue();
  const answer = queue.confirm("Eliminare?", options);
  queue.answer(queue.current()!.id, choice);
  return answer;
}

describe("the confirmation dialog's requests", () => {
  it.each([
    ["confirm", undefined, true],
    ["cancel", undefined, false],
    ["extra", { extraLabel: "Solo questo", extraValue: "component" }, "component"],
    ["extra", { extraLabel: "Solo questo" }, "extra"],
    // A third button only exists with its label.
    ["extra", {}, false],
  ] as const)("answer %s with %j as %j", async (choice, options, expected) => {
    expect(await answered(choice, options)).toBe(expected);
  });

  it("shows one request at a time and answers each exactly once, in order", async () => {
    const queue = createDialogQueue();
    const seen: string[] = [];
    queue.subscribe(() => seen.push(queue.current()?.message ?? "none"));
    const first = queue.confirm("Prima?");
    const second = queue.confirm("Seconda?", { confirmLabel: "Sì" });
    const notice = queue.notice("Fatto.", "Ho capito");
    const shown = queue.current()!;
    expect(shown).toMatchObject({ kind: "confirm", message: "Prima?" });

    queue.answer(shown.id, "cancel");
    // Answering a request that is gone (a double click) changes nothing.
    queue.answer(shown.id, "confirm");
    expect(await first).toBe(false);
    expect(queue.current()).toMatchObject({ message: "Seconda?", options: { confirmLabel: "Sì" } });
    queue.answer(queue.current()!.id, "confirm");
    expect(await second).toBe(true);
    expect(queue.current()).toMatchObject({ kind: "notice", options: { confirmLabel: "Ho capito" } });
    queue.answer(queue.current()!.id, "cancel");
    expect(await notice).toBeUndefined();
    expect(queue.current()).toBeNull();
    expect(seen).toEqual(["Prima?", "Seconda?", "Fatto.", "none"]);
  });
});
