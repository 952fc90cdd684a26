import { describe, expect, it } from "vitest";
import {
  isTypographyAtDefault,
  resetViewTypography,
  resolveViewTypography,
  setRoleTypography,
  textColorRgb,
  TYPOGRAPHY_VIEWS,
  type Typography,
  type TypographyPatch,
} from "./viewTypography";

describe("the text roles of the views", () => {
  it("are the four views' roles in table order, each default within its limits", () => {
    expect(TYPOGRAPHY_VIEWS.map((view) => [view.key, view.label, view.roles.map((role) => `${role.key} ${role.defaultSize} ${role.min}-${role.max}`)])).toEqual([
      ["ioMapping", "I/O Mapping", ["portLabel 8 5-16", "portNumber 8.5 5-16"]],
      ["rack", "Rack Layout", ["deviceLabel 11 6-20", "containerContents 10 5-18", "unitNumber 10 5-18"]],
      ["dinPanel", "Quadro elettrico", ["componentLabel 11 6-20", "rowNumber 9 5-18", "annotation 9 5-18"]],
      ["deviceLayout", "Device Layout", ["deviceLabel 9 5-24", "zoneName 13 6-32", "floorName 12 6-32", "rackName 12 6-32", "junctionName 10 5-24"]],
    ]);
    expect(TYPOGRAPHY_VIEWS.map((view) => view.translated)).toEqual([true, true, true, false]);
  });
});

describe("setting a role's text", () => {
  const other = { schematic: { size: 12 } };

  it.each<[string, Typography | undefined, string, TypographyPatch, Typography | undefined]>([
    ["a typed size with a comma, rounded to 0.5", undefined, "portLabel", { size: "9,3" }, { ioMapping: { portLabel: { size: 9.5 } } }],
    ["a number rounded to 0.5", undefined, "portLabel", { size: 10.74 }, { ioMapping: { portLabel: { size: 10.5 } } }],
    ["a size below the minimum, clamped", undefined, "portLabel", { size: "1" }, { ioMapping: { portLabel: { size: 5 } } }],
    ["a size above the maximum, clamped", undefined, "portLabel", { size: 99 }, { ioMapping: { portLabel: { size: 16 } } }],
    ["zero, which removes the size", { ioMapping: { portLabel: { size: 12 } } }, "portLabel", { size: "0" }, {}],
    ["text that is no number, which removes the size", { ioMapping: { portLabel: { size: 12, color: "#000000" } } }, "portLabel", { size: "abc" }, { ioMapping: { portLabel: { color: "#000000" } } }],
    ["the default, never stored", { ioMapping: { portLabel: { size: 12 } } }, "portLabel", { size: 8 }, {}],
    ["a size that rounds to the default", undefined, "portNumber", { size: "8,4" }, undefined],
    ["a colour in upper case, stored in lower case", undefined, "portNumber", { color: "#ABCDEF" }, { ioMapping: { portNumber: { color: "#abcdef" } } }],
    ["a colour name, which means automatic", { ioMapping: { portNumber: { color: "#abcdef" } } }, "portNumber", { color: "red" }, {}],
    ["size and colour at once", undefined, "portNumber", { size: 6, color: "#1D4ED8" }, { ioMapping: { portNumber: { size: 6, color: "#1d4ed8" } } }],
    ["the last role of the view emptied, removing the view", { ioMapping: { portLabel: { color: "#111111" } } }, "portLabel", { color: null }, {}],
    ["one role emptied, keeping the other", { ioMapping: { portLabel: { color: "#111111" }, portNumber: { size: 9 } } }, "portLabel", { color: null }, { ioMapping: { portNumber: { size: 9 } } }],
    ["a view outside the table left untouched", other, "portLabel", { size: 12 }, { schematic: { size: 12 }, ioMapping: { portLabel: { size: 12 } } }],
  ])("%s", (_, typography, roleKey, patch, expected) => {
    const before = structuredClone(typography);
    expect(setRoleTypography(typography, "ioMapping", roleKey, patch)).toEqual(expected);
    expect(typography).toEqual(before);
  });

  it("answers the same object for an unknown view or role and for a change that changes nothing", () => {
    const stored = { ioMapping: { portLabel: { size: 12 } }, schematic: { size: 12 } };
    expect(setRoleTypography(stored, "schematic", "size", { size: 14 })).toBe(stored);
    expect(setRoleTypography(stored, "ioMapping", "deviceLabel", { size: 14 })).toBe(stored);
    expect(setRoleTypography(stored, "ioMapping", "portLabel", { size: "12" })).toBe(stored);
    expect(setRoleTypography(stored, "ioMapping", "portNumber", { color: "blue" })).toBe(stored);
    expect(setRoleTypography(stored, "ioMapping", "portLabel", {})).toBe(stored);
    const next = setRoleTypography(stored, "rack", "unitNumber", { size: 12 });
    expect(next?.schematic).toBe(stored.schematic);
    expect(next?.ioMapping).toBe(stored.ioMapping);
  });

  it("resets a view, leaving the others", () => {
    const stored = { ioMapping: { portLabel: { size: 12 } }, rack: { unitNumber: { color: "#000000" } }, schematic: { size: 12 } };
    expect(resetViewTypography(stored, "ioMapping")).toEqual({ rack: { unitNumber: { color: "#000000" } }, schematic: { size: 12 } });
    expect(resetViewTypography(stored, "dinPanel")).toBe(stored);
    expect(resetViewTypography(stored, "schematic")).toBe(stored);
    expect(resetViewTypography(undefined, "rack")).toBeUndefined();
  });
});

describe("resolving a view's texts", () => {
  it("gives the defaults when nothing is stored, and nothing for an unknown view", () => {
    const resolved = resolveViewTypography({}, "ioMapping");
    expect(resolved).toEqual({
      portLabel: { size: 8, color: null, scale: 1, isDefault: true },
      portNumber: { size: 8.5, color: null, scale: 1, isDefault: true },
    });
    expect(isTypographyAtDefault(resolved)).toBe(true);
    expect(resolveViewTypography(undefined, "rack").unitNumber).toEqual({ size: 10, color: null, scale: 1, isDefault: true });
    expect(resolveViewTypography({ typography: { schematic: { size: 12 } } }, "schematic")).toBeNull();
  });

  it.each<[string, unknown, { size: number; color: string | null; scale: number; isDefault: boolean }]>([
    ["a stored size written with a comma", { size: "9,3" }, { size: 9.5, color: null, scale: 9.5 / 12, isDefault: false }],
    ["a stored size of 0", { size: 0 }, { size: 12, color: null, scale: 1, isDefault: true }],
    ["a stored size that is no number", { size: "abc" }, { size: 12, color: null, scale: 1, isDefault: true }],
    ["a stored size above the maximum", { size: 40 }, { size: 32, color: null, scale: 32 / 12, isDefault: false }],
    ["a stored size of 12, the default (scale 1)", { size: 12 }, { size: 12, color: null, scale: 1, isDefault: true }],
    ["a stored colour in upper case", { color: "#ABCDEF" }, { size: 12, color: "#abcdef", scale: 1, isDefault: false }],
    ["a stored colour name", { color: "red" }, { size: 12, color: null, scale: 1, isDefault: true }],
    ["a role entry that is no record", "big", { size: 12, color: null, scale: 1, isDefault: true }],
  ])("reads %s", (_, floorName, expected) => {
    const resolved = resolveViewTypography({ typography: { deviceLayout: { floorName } } }, "deviceLayout");
    expect(resolved.floorName).toEqual(expected);
    expect(isTypographyAtDefault(resolved)).toBe(expected.isDefault);
  });
});

describe("a text colour for PDF drawing", () => {
  it.each([
    ["#1d4ed8", [29, 78, 216]],
    ["#FFFFFF", [255, 255, 255]],
    ["red", null],
    ["#fff", null],
    [null, null],
  ])("%j is %j", (color, rgb) => {
    expect(textColorRgb(color)).toEqual(rgb);
  });
});
