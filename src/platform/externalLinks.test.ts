import { afterEach, describe, expect, it, vi } from "vitest";
import { isApprovedExternalLink, legalDocLabel, legalDocUrl, openExternalLink, VENDOR } from "./externalLinks";
import { fakeShell, refuse } from "./testing/fakeShell";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const site = new URL(VENDOR.site);

describe("the vendor addresses", () => {
  it("come from the build settings: an https origin and a bare address", () => {
    expect(site.protocol).toBe("https:");
    expect(site.origin).toBe(VENDOR.site);
    expect(VENDOR.privacyMail).toMatch(/^[^@\s:]+@[^@\s]+$/);
  });
});

describe("isApprovedExternalLink", () => {
  it.each([
    ["the site itself", VENDOR.site, true],
    ["a page of the site", `${VENDOR.site}/en/privacy/?x=1#top`, true],
    ["the site with its default port written out", `https://${site.host}:443/help`, true],
    ["the host in capitals", `https://${site.host.toUpperCase()}/`, true],
    ["the privacy address as a mailto link", `mailto:${VENDOR.privacyMail}`, true],
    ["a look-alike host", `https://${site.host}.evil/`, false],
    ["the site as user name of another host", `https://${site.host}@evil/`, false],
    ["another port", `https://${site.host}:8443/`, false],
    ["http for https", `http://${site.host}/`, false],
    ["a sub-domain", `https://www.${site.host}/`, false],
    ["another site", "https://evil.example/", false],
    ["another mail address", `mailto:someone@${site.host}`, false],
    ["the privacy address with a query", `mailto:${VENDOR.privacyMail}?cc=x@evil.example`, false],
    ["the privacy address without mailto", VENDOR.privacyMail, false],
    ["a script address", "javascript:alert(1)", false],
    ["a relative path", "/privacy/", false],
    ["an empty text", "", false],
    ["not a text", 42, false],
    ["nothing", undefined, false],
  ])("%s → %s", (_name, address, expected) => {
    expect(isApprovedExternalLink(address)).toBe(expected);
  });
});

describe("openExternalLink", () => {
  const opened: string[] = [];
  const openUrl = async (address: string) => {
    opened.push(address);
  };

  it("leaves the link to the browser outside the desktop build", async () => {
    expect(await openExternalLink("https://evil.example/", { isDesktop: () => false, openUrl })).toEqual({
      handled: false,
      ok: true,
    });
    expect(opened).toEqual([]);
  });

  it("never lets an address that is not approved reach the system", async () => {
    expect(await openExternalLink("https://evil.example/", { isDesktop: () => true, openUrl })).toEqual({
      handled: true,
      ok: false,
      reason: "not-approved",
    });
    expect(opened).toEqual([]);
  });

  it("opens the site's pages through the shell's opener", async () => {
    const calls = fakeShell(() => null);
    const address = `${VENDOR.site}/help/start`;
    expect(await openExternalLink(address)).toEqual({ handled: true, ok: true });
    expect(calls.map((call) => [call.cmd, call.args])).toEqual([["plugin:opener|open_url", { url: address }]]);
  });

  it("reports a refused open", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    fakeShell((_cmd, args) => refuse(`Not allowed to open url ${(args as { url: string }).url}`));
    expect(await openExternalLink(VENDOR.site)).toEqual({ handled: true, ok: false, reason: "open-failed" });
  });
});

describe("legal documents", () => {
  const terms = { version: "2025-01" };
  it.each([
    ["privacy", "it", "/privacy/", "Informativa privacy"],
    ["privacy", "en", "/en/privacy/", "Privacy notice"],
    ["terms", "it", "/terms/", "Condizioni d’uso"],
    ["terms", "de", "/en/terms/", "Terms of use"],
  ] as const)("%s in %s", (kind, language, path, label) => {
    expect(legalDocUrl(kind, language, terms)).toBe(`${VENDOR.site}${path}`);
    expect(legalDocLabel(kind, language)).toBe(label);
  });

  it("has no address until the current terms are known", () => {
    expect(legalDocUrl("privacy", "it", null)).toBeNull();
    expect(legalDocUrl("terms", "en", undefined)).toBeNull();
  });
});
