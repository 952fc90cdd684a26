import type { ReactNode } from "react";
import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { popoverPlacement } from "./popoverPlacement";
import { ViewTextSettings, ViewTextSettingsPanel } from "./ViewTextSettings";

const inProject = (typography: unknown, node: ReactNode, canEdit = true) =>
  renderToString(
    <ProjectProvider initialProject={{ titleBlock: typography === undefined ? {} : { typography } }} initialCanEdit={canEdit}>
      {node}
    </ProjectProvider>,
  );

// The opening tag of each element of the markup that matches.
const tags = (html: string, pattern: RegExp) => [...html.matchAll(/<(button|input)\b[^>]*>/g)].map((match) => match[0]).filter((tag) => pattern.test(tag));
const isDisabled = (tag: string) => /\sdisabled=""/.test(tag);

describe("the Testi button", () => {
  it.each([
    ["is plain with every role at its default", undefined, "ioMapping", false],
    ["is plain when only other views differ", { rack: { unitNumber: { size: 12 } }, schematic: { size: 12 } }, "ioMapping", false],
    ["is highlighted when one role's size differs", { ioMapping: { portNumber: { size: 9 } } }, "ioMapping", true],
    ["is highlighted when one role has a colour", { deviceLayout: { junctionName: { color: "#ABCDEF" } } }, "deviceLayout", true],
  ] as const)("%s", (_, typography, viewKey, highlighted) => {
    for (const variant of ["toolbar", "rail"] as const) {
      const html = inProject(typography, <ViewTextSettings viewKey={viewKey} variant={variant} />);
      expect(html).toContain(`data-highlighted="${highlighted}"`);
    }
  });

  it("names the view in its title, and shows its label in a toolbar only", () => {
    const toolbar = inProject(undefined, <ViewTextSettings viewKey="rack" variant="toolbar" />);
    expect(toolbar).toContain('title="Testi — dimensione e colore (Rack Layout)"');
    expect(toolbar).toMatch(/<span>Testi<\/span>/);
    const rail = inProject(undefined, <ViewTextSettings viewKey="deviceLayout" variant="rail" />);
    expect(rail).toContain('aria-label="Testi — dimensione e colore (Device Layout)"');
    expect(rail).not.toMatch(/<span>Testi<\/span>/);
  });
});

describe("the Testi popover", () => {
  it("resets a role only away from its default, titled with its label and default size", () => {
    const html = inProject({ ioMapping: { portNumber: { size: 12 } } }, <ViewTextSettingsPanel viewKey="ioMapping" />);
    const [portLabel, portNumber] = tags(html, /data-role="text-role-reset"/);
    expect(portLabel).toContain('title="Ripristina etichette porte (8px, colore automatico)"');
    expect(isDisabled(portLabel!)).toBe(true);
    expect(portNumber).toContain('title="Ripristina numeri porta (8,5px, colore automatico)"');
    expect(isDisabled(portNumber!)).toBe(false);
    expect(isDisabled(tags(html, /text-settings-reset-all/)[0]!)).toBe(false);
  });

  it("shows every role in table order with its size, limits, colour and hint", () => {
    const html = inProject({ deviceLayout: { floorName: { size: 14.5, color: "#1D4ED8" } } }, <ViewTextSettingsPanel viewKey="deviceLayout" />);
    expect([...html.matchAll(/data-text-role="(\w+)"/g)].map((match) => match[1])).toEqual(["deviceLabel", "zoneName", "floorName", "rackName", "junctionName"]);
    expect(tags(html, /text-role-size/).map((tag) => /value="([^"]*)"/.exec(tag)?.[1])).toEqual(["9", "13", "14,5", "12", "10"]);
    expect(tags(html, /text-role-size/)[0]).toContain('title="Dimensione in px (5–24, predefinita 9)"');
    expect(tags(html, /text-role-color/).map((tag) => /value="([^"]*)"/.exec(tag)?.[1])).toEqual(["#64748b", "#64748b", "#1d4ed8", "#64748b", "#64748b"]);
    expect(html).toContain('title="Etichetta con il codice accanto a ogni dispositivo"');
    // "Auto" is a button only where a colour is set.
    expect(tags(html, /text-role-auto/)).toEqual([expect.stringContaining('title="Torna al colore automatico"')]);
    expect(html).toContain("Vale per la vista, la stampa e il PDF.");
  });

  it("offers Ripristina tutto only when a role differs", () => {
    const html = inProject({ schematic: { size: 12 } }, <ViewTextSettingsPanel viewKey="dinPanel" />);
    expect(tags(html, /text-settings-reset-all/).map(isDisabled)).toEqual([true]);
    expect(tags(html, /text-role-reset/).map(isDisabled)).toEqual([true, true, true]);
  });

  it("disables every control without edit rights", () => {
    const html = inProject({ rack: { deviceLabel: { size: 14, color: "#000000" }, unitNumber: { size: 12 } } }, <ViewTextSettingsPanel viewKey="rack" />, false);
    const controls = tags(html, /./);
    // Three roles: reset, size and colour each, one "Auto" button, and "Ripristina tutto".
    expect(controls).toHaveLength(11);
    expect(controls.filter((tag) => !isDisabled(tag))).toEqual([]);
    const editable = inProject({ rack: { deviceLabel: { size: 14, color: "#000000" } } }, <ViewTextSettingsPanel viewKey="rack" />);
    expect(tags(editable, /text-role-(size|color)|reset-all/).filter(isDisabled)).toEqual([]);
  });
});

describe("the popover's place", () => {
  const viewport = { width: 1000, height: 700 };
  const size = { width: 300, height: 400 };

  it.each([
    ["below a toolbar button", { left: 100, top: 10, width: 60, height: 30 }, "below", { left: 100, top: 46 }],
    ["below a toolbar button near the right edge, kept inside", { left: 900, top: 10, width: 60, height: 30 }, "below", { left: 692, top: 46 }],
    ["left of a rail button", { left: 950, top: 200, width: 36, height: 36 }, "left", { left: 644, top: 200 }],
    ["left of a rail button near the bottom, kept inside", { left: 950, top: 600, width: 36, height: 36 }, "left", { left: 644, top: 292 }],
  ] as const)("%s", (_, anchor, side, expected) => {
    expect(popoverPlacement(anchor, size, viewport, side)).toEqual(expected);
  });
});
