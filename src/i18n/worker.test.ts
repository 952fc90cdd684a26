import { describe, expect, it, vi } from "vitest";
import { startTranslatedWorker, type MessageScope, type WorkerMain } from "./worker";

function deferred<T = void>() {
  let resolve: (value: T) => void = () => {};
  let reject: (error: unknown) => void = () => {};
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

// A worker's scope that can be sent messages, and a main module that records what it is handed.
function fixture() {
  const target = new EventTarget();
  const scope: MessageScope = {
    addEventListener: (type, listener) => target.addEventListener(type, listener as EventListener),
  };
  const send = (data: unknown) => target.dispatchEvent(new MessageEvent("message", { data }));
  const handled: unknown[] = [];
  const main: WorkerMain = { handleMessage: (event) => handled.push(event.data) };
  return { scope, send, handled, main };
}

describe("startTranslatedWorker", () => {
  it("holds messages until the table and then the main module are loaded, and keeps their order", async () => {
    const { scope, send, handled, main } = fixture();
    const language = deferred();
    const module = deferred<WorkerMain>();
    const loadMain = vi.fn(() => module.promise);
    const started = startTranslatedWorker(loadMain, { scope, loadLanguage: () => language.promise });

    send(1);
    send(2);
    await Promise.resolve();
    expect(loadMain).not.toHaveBeenCalled();
    language.resolve();
    await vi.waitFor(() => expect(loadMain).toHaveBeenCalledOnce());
    send(3);
    expect(handled).toEqual([]);
    module.resolve(main);
    await started;
    send(4);
    expect(handled).toEqual([1, 2, 3, 4]);
  });

  it("a message that throws does not keep the next ones from the handler", async () => {
    vi.useFakeTimers();
    try {
      const { scope, send, handled } = fixture();
      const main: WorkerMain = {
        handleMessage: (event) => {
          if (event.data === "bad") throw new Error("bad message");
          handled.push(event.data);
        },
      };
      const started = startTranslatedWorker(() => Promise.resolve(main), { scope, loadLanguage: () => Promise.resolve() });
      send("a");
      send("bad");
      send("b");
      await started;
      expect(handled).toEqual(["a", "b"]);
      // The error is rethrown from a task of its own, where the page's error listener sees it.
      expect(() => vi.runAllTimers()).toThrow("bad message");
    } finally {
      vi.useRealTimers();
    }
  });

  it("a main module that cannot load reports the error where the page sees it", async () => {
    vi.useFakeTimers();
    try {
      const { scope, send } = fixture();
      const started = startTranslatedWorker(() => Promise.reject(new Error("chunk missing")), {
        scope,
        loadLanguage: () => Promise.resolve(),
      });
      send("lost");
      await expect(started).resolves.toBeUndefined();
      expect(() => vi.runAllTimers()).toThrow("chunk missing");
    } finally {
      vi.useRealTimers();
    }
  });

  it("a main module that cannot load is reported through the hook when one is given, and nothing is thrown", async () => {
    vi.useFakeTimers();
    try {
      const { scope } = fixture();
      const failures: unknown[] = [];
      await startTranslatedWorker(() => Promise.reject(new Error("chunk missing")), {
        scope,
        loadLanguage: () => Promise.resolve(),
        onStartFailure: (error) => failures.push(error),
      });
      expect(failures.map((error) => (error as Error).message)).toEqual(["chunk missing"]);
      expect(() => vi.runAllTimers()).not.toThrow();
    } finally {
      vi.useRealTimers();
    }
  });
});
