import { describe, expect, it } from "vitest";
import { drawingSizeText, elevationToWrite, measuredText, railGroups, sizeToWrite, withTool } from "./drawingTools";

describe("the rail", () => {
  it.each([
    [{ local: true, betweenZones: true }, [1, 2, 3, 4, 5, 6]],
    [{ local: false, betweenZones: true }, [1, 2, 3, 4, 5, 6]],
    [{ local: true, betweenZones: false }, [1, 2, 3, 4, 5, 6]],
    [{ local: false, betweenZones: false }, [1, 2, 3, 5, 6]],
  ])("with toggles %j shows groups %j", (toggles, groups) => {
    const shown = railGroups(toggles);
    expect(shown.map((group) => group[0]!.group)).toEqual(groups);
    expect(shown.flat().length).toBe(groups.includes(4) ? 12 : 10);
  });

  it("drops the crop, calibration and measure drafts on any tool change and keeps the rest", () => {
    const state = { tool: "calibrate" as const, cropDraft: { x1: 0, y1: 0, x2: 1, y2: 1 }, calibrationDraft: { pointA: { x: 1, y: 1 } }, measureDraft: { pointA: { x: 2, y: 2 } }, zoneDraft: [{ x: 0, y: 0 }] };
    for (const tool of ["pan", "calibrate", "measure"] as const) {
      expect(withTool(state, tool)).toEqual({ ...state, tool, cropDraft: null, calibrationDraft: null, measureDraft: null });
    }
  });
});

describe("the size forms", () => {
  it.each([
    ["400", "300", { width: 400, height: 300 }],
    ["12,5", "3", { width: 12.5, height: 3 }],
    ["", "300", null],
    ["400", "0", null],
    ["-1", "300", null],
    ["abc", "300", null],
  ])("%s × %s → %j", (width, height, expected) => {
    expect(sizeToWrite(width, height)).toEqual(expected);
  });

  it.each([
    ["", null],
    ["3,5", 3.5],
    ["x", undefined],
  ])("elevation %j → %j", (text, expected) => {
    expect(elevationToWrite(text)).toBe(expected);
  });
});

describe("scale and measure", () => {
  // 250 units calibrated as 5 m.
  const drawing = { width: 1000.4, height: 599.6, scale: 5 / 250, units: "m" as const };
  it("shows the size and the scale per pixel in the calibrated unit", () => {
    expect(drawingSizeText(drawing, "en")).toBe("1000 × 600 px · scala 0.02 m/px");
    expect(drawingSizeText({ ...drawing, scale: null }, "en")).toBe("1000 × 600 px");
  });

  it("measures 100 units as 2 m, in the unit chosen when calibrating", () => {
    expect(measuredText({ pointA: { x: 0, y: 0 }, pointB: { x: 60, y: 80 } }, drawing, "en")).toBe("2 m");
    expect(measuredText({ pointA: { x: 0, y: 0 }, pointB: { x: 100, y: 0 } }, { scale: 5000 / 250, units: "mm" }, "it")).toBe("2000 mm");
    expect(measuredText({ pointA: { x: 0, y: 0 }, pointB: { x: 1, y: 0 } }, { scale: 1 / 3, units: "ft" }, "it")).toBe("0,33 ft");
    expect(measuredText({ pointA: { x: 0, y: 0 } }, drawing)).toBeNull();
    expect(measuredText({ pointA: { x: 0, y: 0 }, pointB: { x: 1, y: 0 } }, { scale: null, units: "m" })).toBeNull();
  });
});
