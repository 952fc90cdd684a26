import { beforeEach, describe, expect, it, vi } from "vitest";

// The ring lives for the page's life: every case starts with a fresh module.
let ring: typeof import("./errorRing");
beforeEach(async () => {
  vi.resetModules();
  ring = await import("./errorRing");
});

const when = new Date("2025-03-04T05:06:07.891Z");

describe("recordError", () => {
  it.each([
    ["an error keeps its name", new TypeError("x is undefined"), "TypeError", "x is undefined"],
    ["a name with a space", Object.assign(new Error("m"), { name: "My Error" }), "Error", "m"],
    ["a name with digits", Object.assign(new Error("m"), { name: "Error2" }), "Error", "m"],
    ["a name over 40 letters", Object.assign(new Error("m"), { name: "E".repeat(41) }), "Error", "m"],
    ["a plain object with a message", { message: "Script error." }, "Error", "Script error."],
    ["a string", "rifiutato", "Error", "rifiutato"],
    ["nothing at all", undefined, "Error", "undefined"],
  ])("%s", (_name, error, name, message) => {
    ring.recordError(error, when);
    expect(ring.recentErrors()).toEqual([{ at: "2025-03-04T05:06:07Z", name, message }]);
  });

  it("keeps the message redacted", () => {
    ring.recordError(new Error("salvataggio di /home/mario/villa/progetto fallito"), when);
    expect(ring.recentErrors()[0]?.message).toBe("salvataggio di ‹path›");
  });

  it("drops the oldest beyond ten, and hands out copies", () => {
    for (let i = 1; i <= 11; i += 1) ring.recordError(new Error(`errore ${i}`), when);
    const kept = ring.recentErrors();
    expect(kept.map((entry) => entry.message)).toEqual(Array.from({ length: 10 }, (_, i) => `errore ${i + 2}`));
    kept[0]!.message = "changed";
    expect(ring.recentErrors()[0]?.message).toBe("errore 2");
  });
});

describe("installErrorCapture", () => {
  function fakeWindow() {
    const target = new EventTarget() as unknown as Window;
    const fire = (type: string, fields: Record<string, unknown>) =>
      target.dispatchEvent(Object.assign(new Event(type), fields));
    return { target, fire };
  }

  it("records uncaught errors and unhandled rejections, once however often it is installed", () => {
    const { target, fire } = fakeWindow();
    ring.installErrorCapture(target);
    ring.installErrorCapture(target);
    expect(target.__zuntaErrorCapture).toBe(true);

    fire("error", { error: new RangeError("fuori scala"), message: "Uncaught RangeError: fuori scala" });
    fire("error", { error: null, message: "Script error." });
    fire("unhandledrejection", { reason: "relay not_running" });
    expect(ring.recentErrors().map(({ name, message }) => [name, message])).toEqual([
      ["RangeError", "fuori scala"],
      ["Error", "Script error."],
      ["Error", "relay not_running"],
    ]);
  });
});
