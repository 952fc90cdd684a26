import { beforeEach, describe, expect, it } from "vitest";
import { getDrawings, addDrawing, setDrawingCalibration } from "../stores/drawingsStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { beginProjectHydration } from "../stores/projectHydration";
import {
  calibrationDistance,
  calibrationFromDraft,
  calibrationMarks,
  calibrationStep,
  EMPTY_CALIBRATION_DRAFT,
  moveCalibrationPointer,
  pressCalibrationPoint,
  type CalibrationDraft,
} from "./calibrationDraft";
import { createDrawingRecord } from "./drawingRecord";

const P = (x: number, y: number) => ({ x, y });
const A = P(1, 1);
const B = P(5, 1);

describe("the calibration draft", () => {
  it.each([
    ["nothing set: A", EMPTY_CALIBRATION_DRAFT, { pointA: P(9, 9), pointB: null, previewPoint: null }],
    ["A set: B", { pointA: A, pointB: null, previewPoint: P(3, 3) }, { pointA: A, pointB: P(9, 9), previewPoint: null }],
    ["both set: A again, B cleared", { pointA: A, pointB: B, previewPoint: null }, { pointA: P(9, 9), pointB: null, previewPoint: null }],
  ] as [string, CalibrationDraft, CalibrationDraft][])("a press with %s", (_name, before, after) => {
    expect(pressCalibrationPoint(before, P(9, 9))).toEqual(after);
  });

  it("previews only while A alone is set, and marks the points and the line", () => {
    expect(moveCalibrationPointer(EMPTY_CALIBRATION_DRAFT, P(2, 2))).toBe(EMPTY_CALIBRATION_DRAFT);
    const moving = moveCalibrationPointer({ pointA: A, pointB: null, previewPoint: null }, P(2, 2));
    expect(calibrationMarks(moving)).toEqual({ dots: [A], segment: [A, P(2, 2)] });
    const done: CalibrationDraft = { pointA: A, pointB: B, previewPoint: null };
    expect(moveCalibrationPointer(done, P(7, 7))).toBe(done);
    expect(calibrationMarks(done)).toEqual({ dots: [A, B], segment: [A, B] });
    expect([calibrationStep(EMPTY_CALIBRATION_DRAFT), calibrationStep(moving), calibrationStep(done)]).toEqual(["first", "second", "distance"]);
  });

  it.each([
    ["", null],
    ["0", null],
    ["-2", null],
    ["abc", null],
    ["4,2", 4.2],
    [" 5 ", 5],
  ])("reads the distance %j as %s", (text, value) => {
    expect(calibrationDistance(text)).toBe(value);
  });

  beforeEach(() => {
    beginProjectHydration("proj-calibration");
    hydrateCatalogStores({});
  });

  it("calibrates two points 250 units apart at 5 m to a scale of 0.02 m", () => {
    const id = addDrawing(createDrawingRecord({ sourceType: "image", width: 1000, height: 800, name: "pianta.png" }));
    const calibration = calibrationFromDraft({ pointA: P(0, 0), pointB: P(150, 200), previewPoint: null }, "5", "m")!;
    expect(calibrationFromDraft({ pointA: P(0, 0), pointB: null, previewPoint: null }, "5", "m")).toBeNull();
    setDrawingCalibration(id, calibration);
    expect(getDrawings()[0]).toMatchObject({ scale: 0.02, units: "m", calibration: { realDistance: 5, unit: "m" } });
  });
});
