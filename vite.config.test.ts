import { describe, expect, it } from "vitest";
import { debianNotice, formatNotices, packageDirOf, readPackageList } from "./scripts/build/thirdPartyNotices";
import { connectSources, parseSettings, settingsPath } from "./vite.config";

const base = {
  version: "1.2.4",
  vendorSite: "https://zunta.app",
  privacyMail: "privacy@zunta.app",
  backendUrl: "http://127.0.0.1:54321",
  backendPublishableKey: "sb_publishable_test",
  fileServiceUrl: "http://127.0.0.1:54322",
  storageUrl: "http://127.0.0.1:54322",
};

function settings(overrides: Record<string, unknown>) {
  return parseSettings(JSON.stringify({ ...base, ...overrides }), "test.json");
}

describe("connectSources", () => {
  it.each([
    ["local services, shared file and storage origin", {}, [
      "http://127.0.0.1:54321",
      "ws://127.0.0.1:54321",
      "http://127.0.0.1:54322",
    ]],
    ["https with paths and default ports", {
      backendUrl: "https://api.zunta.app:443/v1/",
      fileServiceUrl: "https://files.zunta.app/upload?x=1",
      storageUrl: "https://store.zunta.app:8443/b",
    }, [
      "https://api.zunta.app",
      "wss://api.zunta.app",
      "https://files.zunta.app",
      "https://store.zunta.app:8443",
    ]],
    ["an https backend on its own port", { backendUrl: "https://127.0.0.1:9000" }, [
      "https://127.0.0.1:9000",
      "wss://127.0.0.1:9000",
      "http://127.0.0.1:54322",
    ]],
  ])("%s", (_name, overrides, expected) => {
    expect(connectSources(settings(overrides))).toEqual(expected);
  });
});

describe("parseSettings", () => {
  it.each([
    ["a script URL", { backendUrl: "javascript:alert(1)" }],
    ["a non-web scheme", { storageUrl: "ftp://127.0.0.1" }],
    ["policy text smuggled into a URL", { fileServiceUrl: "http://a; script-src *" }],
    ["a missing URL", { backendUrl: undefined }],
    ["a missing publishable key", { backendPublishableKey: undefined }],
    ["a publishable key with a line break", { backendPublishableKey: "sb_key\nX-Other: 1" }],
    ["an empty version", { version: "" }],
    ["a numeric version", { version: 124 }],
    ["a vendor site over http", { vendorSite: "http://zunta.app" }],
    ["a vendor site with a path", { vendorSite: "https://zunta.app/it" }],
    ["a vendor site with credentials", { vendorSite: "https://x@zunta.app" }],
    ["a privacy address with a query", { privacyMail: "privacy@zunta.app?cc=x@evil.example" }],
    ["a privacy address written as a link", { privacyMail: "mailto:privacy@zunta.app" }],
  ])("refuses %s", (_name, overrides) => {
    expect(() => settings(overrides)).toThrow(/build settings/);
  });

  it("refuses text that is not a JSON object", () => {
    expect(() => parseSettings("[]", "x.json")).toThrow(/not a JSON object/);
    expect(() => parseSettings("{", "x.json")).toThrow(/x\.json/);
  });
});

describe("settingsPath", () => {
  it("defaults to the repository's settings file and honours ZUNTA_SETTINGS", () => {
    expect(settingsPath({})).toMatch(/[\\/]settings[\\/]build\.json$/);
    expect(settingsPath({ ZUNTA_SETTINGS: "/etc/zunta/release.json" })).toBe("/etc/zunta/release.json");
  });
});

describe("third-party notices", () => {
  it.each([
    ["/r/node_modules/react/index.js", "/r/node_modules/react"],
    ["/r/node_modules/@supabase/auth-js/dist/module/index.js?commonjs-es-import", "/r/node_modules/@supabase/auth-js"],
    ["\0/r/node_modules/a/node_modules/b/lib/x.js", "/r/node_modules/a/node_modules/b"],
    ["C:\\r\\node_modules\\tslib\\tslib.es6.mjs", "C:/r/node_modules/tslib"],
    ["/r/src/main.tsx", null],
  ])("%s belongs to %s", (id, dir) => {
    expect(packageDirOf(id)).toBe(dir);
  });

  it("lists the packages in two sections, each text once, and reads a package list without comments", () => {
    const text = formatNotices(
      [{ title: "react 19", text: "MIT react" }],
      [
        { title: "libwebkit (Debian package)", text: "same" },
        { title: "libjsc (Debian package)", text: "same" },
      ],
    );
    expect(text).toContain("--- react 19 ---\n\nMIT react");
    expect(text).toContain("--- libwebkit (Debian package), libjsc (Debian package) ---\n\nsame");
    expect(text.indexOf("npm packages")).toBeLessThan(text.indexOf("Debian packages"));
    expect(readPackageList("# heading\nlibc6\n\n  libssl3 \n")).toEqual(["libc6", "libssl3"]);
    expect(() => debianNotice("no-such-package-here")).toThrow(/install the Debian package no-such-package-here/);
  });
});
