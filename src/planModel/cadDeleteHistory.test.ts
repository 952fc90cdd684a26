import { beforeEach, describe, expect, it } from "vitest";
import { createDrawingRecord } from "../drawing/drawingRecord";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { addDrawing, getDrawings } from "../stores/drawingsStore";
import { beginProjectHydration } from "../stores/projectHydration";
import {
  cadDeleteHistoryState,
  cadHistoryKeyStep,
  deleteCadEntities,
  pushCadDelete,
  resetCadDeleteHistory,
  stepCadDeleteHistory,
  subscribeCadDeleteHistory,
} from "./cadDeleteHistory";

const COUNT = 20;
const drawing = () => getDrawings()[0]!;

beforeEach(() => {
  beginProjectHydration("proj-cad");
  hydrateCatalogStores({});
  addDrawing({ ...createDrawingRecord({ sourceType: "dxf", width: 10, height: 10, name: "a.dxf" }), geometryFileId: "geo-1" });
  resetCadDeleteHistory(null);
  resetCadDeleteHistory("geo-1");
});

describe("the deleted-entity history", () => {
  it("undoes and redoes deletions of {3, 4} then {9}", () => {
    deleteCadEntities(drawing(), [3, 4], COUNT);
    deleteCadEntities(drawing(), [9], COUNT);
    expect(drawing().cadEdits).toEqual({ geometryFileId: "geo-1", deletedEntityRanges: [[3, 4], [9]] });
    expect(stepCadDeleteHistory(drawing(), "undo", COUNT)).toBe(true);
    expect(drawing().cadEdits?.deletedEntityRanges).toEqual([[3, 4]]);
    expect(cadDeleteHistoryState()).toEqual({ canUndo: true, canRedo: true });
    expect(stepCadDeleteHistory(drawing(), "redo", COUNT)).toBe(true);
    expect(drawing().cadEdits?.deletedEntityRanges).toEqual([[3, 4], [9]]);
    expect(stepCadDeleteHistory(drawing(), "redo", COUNT)).toBe(false);
  });

  it("is emptied by a new geometry file, and records no empty deletion", () => {
    deleteCadEntities(drawing(), [1], COUNT);
    pushCadDelete([]);
    expect(cadDeleteHistoryState()).toEqual({ canUndo: true, canRedo: false });
    resetCadDeleteHistory("geo-1");
    expect(cadDeleteHistoryState().canUndo).toBe(true);
    resetCadDeleteHistory("geo-2");
    expect(cadDeleteHistoryState()).toEqual({ canUndo: false, canRedo: false });
    // The drawing's deletions indexed the old file: they no longer apply to the new one.
    const replaced = { ...drawing(), geometryFileId: "geo-2" };
    expect(deleteCadEntities(replaced, [5], COUNT)).toBe(true);
    expect(drawing().cadEdits).toEqual({ geometryFileId: "geo-2", deletedEntityRanges: [[5]] });
  });

  it("tells its subscribers of each change", () => {
    let calls = 0;
    const stop = subscribeCadDeleteHistory(() => (calls += 1));
    deleteCadEntities(drawing(), [2], COUNT);
    stepCadDeleteHistory(drawing(), "undo", COUNT);
    resetCadDeleteHistory("geo-9");
    stop();
    pushCadDelete([1]);
    expect(calls).toBe(3);
  });

  it("deletes nothing without a geometry file", () => {
    expect(deleteCadEntities({ ...drawing(), geometryFileId: null }, [1], COUNT)).toBe(false);
    expect(cadDeleteHistoryState().canUndo).toBe(false);
  });

  const key = (text: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; altKey: boolean }> = {}) => ({
    key: text,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...mods,
  });
  it.each([
    ["Ctrl+Z with an undo", key("z", { ctrlKey: true }), true, { canUndo: true, canRedo: false }, "undo"],
    ["Cmd+Z with an undo", key("z", { metaKey: true }), true, { canUndo: true, canRedo: false }, "undo"],
    ["Ctrl+Shift+Z with a redo", key("Z", { ctrlKey: true, shiftKey: true }), true, { canUndo: false, canRedo: true }, "redo"],
    ["Ctrl+Z with nothing to undo: the project's", key("z", { ctrlKey: true }), true, { canUndo: false, canRedo: true }, null],
    ["Ctrl+Shift+Z with nothing to redo", key("z", { ctrlKey: true, shiftKey: true }), true, { canUndo: true, canRedo: false }, null],
    ["no geometry file", key("z", { ctrlKey: true }), false, { canUndo: true, canRedo: true }, null],
    ["Z alone", key("z"), true, { canUndo: true, canRedo: true }, null],
    ["Ctrl+Alt+Z", key("z", { ctrlKey: true, altKey: true }), true, { canUndo: true, canRedo: true }, null],
  ] as const)("sends %s where it belongs", (_name, event, geometry, state, step) => {
    expect(cadHistoryKeyStep(event, geometry, state)).toBe(step);
  });
});
