import { describe, expect, it, vi } from "vitest";
import { runStartup, type StartupSteps } from "./startup";

// Each step logs its start and, a little later, its end.
function recordedSteps(log: string[], overrides: Partial<StartupSteps> = {}): StartupSteps {
  const step = (name: string, value?: unknown) => async () => {
    log.push(`${name} start`);
    await new Promise((resolve) => setTimeout(resolve, 5));
    log.push(`${name} end`);
    return value;
  };
  return {
    guardInput: () => void log.push("guard"),
    wipeDevice: step("wipe", { ok: true, failed: [] }) as StartupSteps["wipeDevice"],
    loadLanguage: step("language") as StartupSteps["loadLanguage"],
    openLibraryCache: step("cache"),
    importMain: step("main"),
    ...overrides,
  };
}

describe("runStartup", () => {
  it("runs each step only after the one before has finished, and publishes the wipe result", async () => {
    const log: string[] = [];
    const target = {} as Window;
    await runStartup(recordedSteps(log), target);
    expect(log).toEqual([
      "guard",
      "wipe start",
      "wipe end",
      "language start",
      "language end",
      "cache start",
      "cache end",
      "main start",
      "main end",
    ]);
    expect(target.__zuntaDeviceWipeResult).toEqual({ ok: true, failed: [] });
  });

  it("goes on to the main bundle when the cache fails, and treats a failed wipe as none", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const log: string[] = [];
    const target = {} as Window;
    await runStartup(
      recordedSteps(log, {
        wipeDevice: () => Promise.reject(new Error("wipe")),
        openLibraryCache: () => Promise.reject(new Error("cache")),
      }),
      target,
    );
    expect(log.at(-1)).toBe("main end");
    expect(target.__zuntaDeviceWipeResult).toBeNull();
  });
});
