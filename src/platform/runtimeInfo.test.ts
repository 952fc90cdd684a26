import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeShell, refuse } from "./testing/fakeShell";
import { BUILD_VERSION, coarsePlatform, isDesktop } from "./runtimeInfo";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// Each case needs the module's first call: the record is cached after it.
async function freshRuntimeInfo() {
  vi.resetModules();
  return import("./runtimeInfo");
}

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

describe("coarsePlatform", () => {
  it.each([
    ["an iPhone", { userAgent: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)" }, "iOS"],
    ["an Android phone on Linux", { platform: "Linux armv8l", userAgent: "Mozilla/5.0 (Linux; Android 14)" }, "Android"],
    ["a tablet that reports a Mac with 5 touch points", { platform: "MacIntel", maxTouchPoints: 5 }, "iOS"],
    ["a Mac", { platform: "MacIntel", maxTouchPoints: 0 }, "macOS"],
    ["Windows by user-agent data", { userAgentData: { platform: "Windows" }, platform: "" }, "Windows"],
    ["Windows in lower case", { userAgent: "something win64" }, "Windows"],
    ["Linux", { platform: "Linux x86_64" }, "Linux"],
    ["nothing known", { platform: "", userAgent: "" }, "other"],
    ["no navigator", undefined, "other"],
  ])("%s", (_name, facts, expected) => {
    expect(coarsePlatform(facts)).toBe(expected);
  });
});

describe("getRuntimeInfo", () => {
  it("in a browser: the built-in version, without touching the network", async () => {
    const fetchMock = vi.fn();
    vi.stubGlobal("fetch", fetchMock);
    vi.stubGlobal("window", {});
    const { getRuntimeInfo } = await freshRuntimeInfo();
    expect(await getRuntimeInfo()).toEqual({
      version: BUILD_VERSION,
      runtime: "web",
      platform: "other",
      arch: null,
      mode: "production",
      distribution: "direct",
    });
    expect(BUILD_VERSION).toMatch(/^\d+\.\d+\.\d+/);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("on the desktop: the shell's version, asked once", async () => {
    const calls = fakeShell(() => "9.9.9");
    const { getAppVersion, getRuntimeInfo } = await freshRuntimeInfo();
    expect(await getRuntimeInfo()).toMatchObject({ version: "9.9.9", runtime: "desktop" });
    expect(await getAppVersion()).toBe("9.9.9");
    expect(calls.map((call) => [call.cmd, call.args])).toEqual([["plugin:app|version", {}]]);
  });

  it.each([
    ["refuses", () => refuse("Command plugin:app|version not allowed by ACL")],
    ["answers a non-string", () => 42],
  ])("on the desktop, when the shell %s: the built-in version", async (_name, answer) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    fakeShell(answer);
    const { getAppVersion } = await freshRuntimeInfo();
    expect(await getAppVersion()).toBe(BUILD_VERSION);
  });
});
