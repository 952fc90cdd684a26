import { afterEach, describe, expect, it, vi } from "vitest";
import { appVersion, builtInVersion, isDesktop } from "./runtime";

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("isDesktop", () => {
  const throwing = () =>
    Object.defineProperty({}, "__ZUNTA_DESKTOP__", {
      get() {
        throw new Error("denied");
      },
    });
  it.each([
    ["the flag", () => ({ __ZUNTA_DESKTOP__: { ipc: "ipc://localhost/" } }), true],
    ["no flag", () => ({}), false],
    ["a flag without its ipc address", () => ({ __ZUNTA_DESKTOP__: {} }), false],
    ["a getter that throws", throwing, false],
  ])("with %s", (_name, win, expected) => {
    vi.stubGlobal("window", win());
    expect(isDesktop()).toBe(expected);
  });

  it("is false where there is no window at all", () => {
    expect(typeof window).toBe("undefined");
    expect(isDesktop()).toBe(false);
  });
});

describe("appVersion", () => {
  it("is the built-in version in a browser, without touching the network", async () => {
    const fetchMock = vi.fn();
    vi.stubGlobal("fetch", fetchMock);
    vi.stubGlobal("window", {});
    await expect(appVersion()).resolves.toBe(builtInVersion);
    expect(builtInVersion).toMatch(/^\d+\.\d+\.\d+/);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it.each([
    ['"9.9.9"', "9.9.9"],
    ["42", null],
  ])("asks the shell on the desktop (answer %s)", async (body, expected) => {
    const fetchMock = vi.fn(
      async () => new Response(body, { headers: { "Content-Type": "application/json" } }),
    );
    vi.stubGlobal("fetch", fetchMock);
    vi.stubGlobal("window", { __ZUNTA_DESKTOP__: { ipc: "ipc://localhost/" } });
    const version = appVersion();
    if (expected === null) await expect(version).rejects.toThrow(/non-string/);
    else await expect(version).resolves.toBe(expected);
    expect(fetchMock).toHaveBeenCalledWith("ipc://localhost/plugin%3Aapp%7Cversion", expect.anything());
  });
});
