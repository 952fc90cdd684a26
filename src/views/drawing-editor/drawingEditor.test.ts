import { beforeEach, describe, expect, it } from "vitest";
import { createElement, type DrawingElement, type LedElement, type RectElement } from "../../library/deviceDrawing";
import { linkMirrorPair, removeElements } from "../../library/drawingGeometry";
import { copyDrawingFromType } from "../../library/drawingGeometry";
import { getCustomDeviceType, getDeviceTypeOverride, getLiveDeviceType, saveCustomDeviceType, saveDeviceTypeOverride } from "../../library/deviceLibrary";
import { createMemoryLibraryStore, installLibraryStore } from "../../library/libraryStore";
import type { DeviceType, Port } from "../../model/records";
import {
  borderFromMm,
  borderMm,
  closesPolyline,
  copyMessage,
  finishPolyline,
  finishRect,
  gridPorts,
  matchingPreset,
  numberInput,
  savedDrawing,
  startContents,
  stepTextScale,
  unplacedCount,
  unplacedQuestion,
} from "./editorModel";
import { applyDrag, dragStarted, type EditContext } from "./pointerEditing";
import { resolveTarget, saveToTarget } from "./targets";
import { emptyHistory, recordChange, undoStep, type UndoHistory } from "./undoHistory";
import { canvasHeight, drawingUnits, fittedView, pinchViewBox, viewWidthRange, workspaceRect, zoomViewAt, type Rect } from "./viewBox";

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

const port = (id: string, type = "lan", side = "bottom", offset = 0.5): Port => ({ id, label: id.toUpperCase(), type, side, offset }) as Port;

describe("canvas and view", () => {
  it.each([
    ["140 × 80 mm front", drawingUnits({ widthMm: 140, heightMm: 80 }, false), 404],
    ["1U at 450 mm", drawingUnits({ widthMm: 450, heightMm: 44.45 }, false), 280],
    ["a 60 × 200 top box", drawingUnits({ widthMm: 60, heightMm: 200 }, true), 480],
  ])("canvas height of %s", (_name, body, height) => {
    expect(canvasHeight(body)).toBe(height);
  });

  it("fits elements lying outside the body, and bounds the zoom", () => {
    const body = { w: 63, h: 36 };
    const canvas = { w: 640, h: canvasHeight(body) };
    const inside = fittedView(body, [], canvas);
    const outside = createElement("circle", { x: 1.6, y: 0.5, r: 0.1 });
    const fitted = fittedView(body, [outside], canvas);
    expect(fitted.x + fitted.w).toBeGreaterThan(1.7 * body.w);
    expect(fitted.w).toBeGreaterThan(inside.w);
    expect(fitted.w / fitted.h).toBeCloseTo(640 / canvas.h);

    const limits = { fitted, workspace: workspaceRect(body, [outside]) };
    const range = viewWidthRange(limits);
    let view = fitted;
    for (let i = 0; i < 40; i++) view = zoomViewAt(view, 1.25, 30, 18, limits);
    expect(view.w).toBeCloseTo(range.min);
    for (let i = 0; i < 80; i++) view = zoomViewAt(view, 1 / 1.25, 0, 0, limits);
    expect(view.w).toBeCloseTo(range.max);
    // Zoomed out to the workspace the view cannot wander off it.
    expect(view.x).toBeCloseTo(limits.workspace.x);
  });

  it("pinches about the fingers' midpoint, following it, within the zoom bounds", () => {
    const body = { w: 63, h: 36 };
    const canvas = { w: 640, h: canvasHeight(body) };
    const fitted = fittedView(body, [], canvas);
    const limits = { fitted, workspace: workspaceRect(body, []) };
    // The canvas drawn at half its size, 100 px from the page's corner.
    const screen = { left: 100, top: 50, width: 320 };
    const toDrawing = (view: Rect, p: { x: number; y: number }) => ({
      x: view.x + ((p.x - screen.left) / screen.width) * view.w,
      y: view.y + ((p.y - screen.top) / screen.width) * view.w,
    });
    const start: [{ x: number; y: number }, { x: number; y: number }] = [
      { x: 200, y: 120 },
      { x: 260, y: 120 },
    ];
    const spread: typeof start = [
      { x: 180, y: 130 },
      { x: 300, y: 130 },
    ];
    const anchor = toDrawing(fitted, { x: 230, y: 120 });
    const view = pinchViewBox(fitted, start, spread, screen, limits);
    expect(view.w).toBeCloseTo(fitted.w / 2);
    expect(view.h / view.w).toBeCloseTo(fitted.h / fitted.w);
    const now = toDrawing(view, { x: 240, y: 130 });
    expect(now.x).toBeCloseTo(anchor.x);
    expect(now.y).toBeCloseTo(anchor.y);
    // Fingers far apart stop at 8× in; fingers together at the workspace.
    const range = viewWidthRange(limits);
    expect(pinchViewBox(fitted, start, [{ x: 0, y: 120 }, { x: 2000, y: 120 }], screen, limits).w).toBeCloseTo(range.min);
    expect(pinchViewBox(fitted, start, [{ x: 229, y: 120 }, { x: 231, y: 120 }], screen, limits).w).toBeCloseTo(range.max);
  });
});

describe("pointer editing", () => {
  it.each([
    ["mouse", 3, false],
    ["mouse", 3.1, true],
    ["pen", 4, false],
    ["pen", 4.1, true],
    ["touch", 8, false],
    ["touch", 8.1, true],
  ])("%s moved %s px drags: %s", (type, distance, drags) => {
    expect(dragStarted(type, distance, 0)).toBe(drags);
  });

  const body = { w: 100, h: 50 };
  const ctx: EditContext = { body, workspace: workspaceRect(body, []), textScale: 1 };
  const rect: RectElement = { id: "r", kind: "rect", x: 0.6, y: 0.6, w: 0.3, h: 0.2 };
  const circle = { id: "c", kind: "circle", x: 0.5, y: 0.5, r: 0.1 } as const;

  it("keeps a rectangle inside the body while a circle may enter the margin", () => {
    const moved = applyDrag([rect, circle], { kind: "move", ids: ["r"], start: { x: 70, y: 35 } }, { x: 200, y: 200 }, false, ctx);
    expect(moved[0]).toMatchObject({ x: 0.7, y: 0.8 });
    const circleMoved = applyDrag([rect, circle], { kind: "move", ids: ["c"], start: { x: 50, y: 25 } }, { x: 120, y: 60 }, false, ctx);
    expect(circleMoved[1]).toMatchObject({ x: 1.2, y: 1.2 });
  });

  it.each([
    ["grows at most to the body's edge", { x: 500, y: 500 }, false, { w: 0.4, h: 0.4 }],
    ["keeps a minimum side", { x: 0, y: 0 }, false, { w: 0.005, h: 0.005 }],
    // 100 × 50 units: a square in millimetres is twice as tall in fractions as it is wide.
    ["Shift makes it square in millimetres", { x: 80, y: 45 }, true, { w: 0.2, h: 0.4 }],
    ["a Shift square is limited by the nearer edge", { x: 100, y: 100 }, true, { w: 0.2, h: 0.4 }],
  ])("resizing a rectangle %s", (_name, pointer, shift, size) => {
    const [out] = applyDrag([rect], { kind: "handle", id: "r", handle: "corner" }, pointer, shift, ctx);
    expect((out as RectElement).w).toBeCloseTo(size.w);
    expect((out as RectElement).h).toBeCloseTo(size.h);
  });

  it("keeps a line end horizontal or vertical with Shift, and re-applies when Shift changes mid-drag", () => {
    const line = createElement("line", { x1: 0.1, y1: 0.5, x2: 0.9, y2: 0.5 });
    const drag = { kind: "handle", id: line.id, handle: "end2" } as const;
    const pointer = { x: 80, y: 40 };
    const straight = applyDrag([line], drag, pointer, true, ctx)[0]!;
    expect(straight).toMatchObject({ x2: 0.8, y2: 0.5 });
    const free = applyDrag([line], drag, pointer, false, ctx)[0]!;
    expect(free).toMatchObject({ x2: 0.8, y2: 0.8 });
    const steep = applyDrag([line], drag, { x: 15, y: 45 }, true, ctx)[0]!;
    expect(steep).toMatchObject({ x2: 0.1, y2: 0.9 });
  });

  const led: LedElement = { id: "l", kind: "led", x: 0.5, y: 0.5, size: 0.08 };
  const round: DrawingElement = { id: "c", kind: "circle", x: 0.5, y: 0.5, r: 0.1 };
  it.each([
    ["a light", led, { x: 50, y: 0 }, "size", 0.3],
    ["a light at its lower bound", led, { x: 50, y: 25 }, "size", 0.02],
    ["a circle", round, { x: 50, y: 35 }, "r", 0.2],
  ])("sizes %s by its distance over the body height", (_name, element, pointer, member, value) => {
    const [out] = applyDrag([element], { kind: "handle", id: element.id, handle: "size" }, pointer, false, ctx);
    expect((out as unknown as Record<string, number>)[member]).toBeCloseTo(value);
  });

  it("moves a mirror-linked partner with its element", () => {
    const a = createElement("rect", { x: 0.1, y: 0.1, w: 0.2, h: 0.2 });
    const b = createElement("rect", { x: 0.7, y: 0.1, w: 0.2, h: 0.2 });
    const linked = linkMirrorPair([a, b], a.id, b.id, "x");
    const out = applyDrag(linked, { kind: "move", ids: [a.id], start: { x: 10, y: 5 } }, { x: 20, y: 5 }, false, ctx);
    expect((out[1] as RectElement).x).toBeCloseTo(0.6);
  });
});

describe("tools", () => {
  const body = { w: 100, h: 50 };
  it.each([
    [2, { x: 0, y: 0 }, false],
    [3, { x: 5, y: 0 }, true],
    [3, { x: 10.1, y: 0 }, false],
  ])("with %s points, a click at %o closes: %s", (count, pointer, closes) => {
    const points = [{ x: 0, y: 0 }, { x: 50, y: 0 }, { x: 50, y: 40 }].slice(0, count);
    expect(closesPolyline(points, pointer, 1)).toBe(closes);
  });

  it("creates nothing from one point or a rectangle under one unit", () => {
    expect(finishPolyline([{ x: 1, y: 1 }], false, body)).toBeNull();
    expect(finishPolyline([{ x: 1, y: 1 }, { x: 2, y: 2 }], false, body)?.points).toHaveLength(2);
    expect(finishRect({ x: 0, y: 0, w: 0.9, h: 20 }, body)).toBeNull();
    expect(finishRect({ x: 10, y: 5, w: 20, h: 10 }, body)).toMatchObject({ x: 0.1, y: 0.1, w: 0.2, h: 0.2 });
  });
});

describe("undo", () => {
  const push = (h: UndoHistory<number>, before: number, key: string | null, at: number) => recordChange(h, before, key, at);

  it.each([
    ["one field within 600 ms", [["e1:color", 0], ["e1:color", 500]], 1],
    ["one field after 600 ms", [["e1:color", 0], ["e1:color", 600]], 2],
    ["two fields", [["e1:color", 0], ["e1:size", 100]], 2],
    ["two drags", [[null, 0], [null, 10]], 2],
  ] as const)("%s", (_name, changes, steps) => {
    let history = emptyHistory<number>();
    changes.forEach(([key, at], i) => (history = push(history, i, key, at)));
    expect(history.undo).toHaveLength(steps);
  });

  it("brings back the port positions from before Disponi in griglia", () => {
    const ports = [port("p1"), port("p2")];
    const before = [{ id: "e1", kind: "port", portId: "p1", x: 0.2, y: 0.2 }] as DrawingElement[];
    const history = recordChange(emptyHistory<DrawingElement[]>(), before, null, 0);
    const after = gridPorts(before, ports);
    expect(after.filter((e) => e.kind === "port")).toHaveLength(2);
    expect(undoStep(history, after)?.state).toEqual(before);
  });

  it("deleting one of two linked elements leaves the other unlinked", () => {
    const a = createElement("circle");
    const b = createElement("circle");
    const out = removeElements(linkMirrorPair([a, b], a.id, b.id, "x"), [a.id]);
    expect(out).toHaveLength(1);
    expect(out[0]!.mirrorLinkId).toBeUndefined();
  });
});

describe("fields", () => {
  it.each([
    ["0.25 mm on a 44.45 mm box", 0.25 / 44.45, 44.45, 0.25, 0.25],
    ["0.52 mm matches Medio", 0.52 / 80, 80, 0.5, 0.5],
    ["0.6 mm matches nothing", 0.6 / 80, 80, 0.6, null],
  ])("border %s", (_name, stroke, height, mm, preset) => {
    expect(borderMm(stroke, height)).toBeCloseTo(mm);
    expect(matchingPreset(stroke * height)).toBe(preset);
  });

  it("stores typed borders up to 10 mm as fractions of the box height", () => {
    expect(borderFromMm(20, 80)).toBeCloseTo(10 / 80);
    expect(borderFromMm(-1, 80)).toBe(0);
  });

  it.each([
    ["", null],
    ["abc", null],
    ["0.5", 0.5],
    ["9", 2],
    ["-3", 0],
  ])("number field input %j", (text, value) => {
    expect(numberInput(text, 0, 2)).toBe(value);
  });

  it.each([
    [1, 0.1, 1.1],
    [1.97, 0.1, 2],
    [0.55, -0.1, 0.5],
    [1.02, 0.1, 1.1],
  ])("text scale %s stepped by %s is %s", (from, by, to) => {
    expect(stepTextScale(from, by)).toBeCloseTo(to);
  });
});

describe("saving", () => {
  const customType = (extra: Partial<DeviceType> = {}): DeviceType =>
    ({ id: "custom-amp", name: "Amp", category: "audio", ports: [port("in1", "audio", "left"), port("out1", "audio", "right"), port("pwr", "power")], ...extra });

  it("asks about unplaced ports in the singular and plural", () => {
    const ports = [port("a"), port("b")];
    expect(unplacedCount([], ports)).toBe(2);
    expect(unplacedQuestion(1)).toMatch(/^1 porta non è posizionata/);
    expect(unplacedQuestion(2)).toMatch(/^2 porte non sono posizionate/);
  });

  it("saves the automatic ports of a type without drawing as real port elements", () => {
    saveCustomDeviceType(customType());
    const target = { kind: "libraryType", id: "custom-amp" } as const;
    const resolved = resolveTarget(target, null)!;
    const start = startContents(resolved.stored, resolved.ports, resolved.portRows);
    expect(start.elements.map((e) => e.kind === "port" && e.portId)).toEqual(["in1", "out1"]);
    expect(start.elements.every((e) => !e.id.startsWith("auto-port-"))).toBe(true);
    saveToTarget(target, savedDrawing(start), null);
    const stored = getCustomDeviceType("custom-amp")!.drawing as { elements: DrawingElement[] };
    expect(stored.elements.map((e) => e.id)).toEqual(start.elements.map((e) => e.id));
  });

  it("keeps a port added to the custom entry while the editor was open", () => {
    saveCustomDeviceType(customType());
    const target = { kind: "libraryType", id: "custom-amp" } as const;
    const start = startContents(null, resolveTarget(target, null)!.ports);
    saveCustomDeviceType(customType({ ports: [...customType().ports, port("in2", "audio", "left")] }));
    saveToTarget(target, savedDrawing(start), null);
    expect(getCustomDeviceType("custom-amp")!.ports.map((p) => p.id)).toContain("in2");
  });

  it("merges a built-in type's drawing into its override, keeping its other fields, and the top view apart", () => {
    const id = "switch-24p";
    expect(getLiveDeviceType(id)).not.toBeNull();
    saveDeviceTypeOverride(id, { name: "Mio switch" });
    saveToTarget({ kind: "libraryType", id }, { elements: [] }, null);
    saveToTarget({ kind: "libraryType", id, view: "top" }, { elements: [createElement("led")] }, null);
    const override = getDeviceTypeOverride(id)!;
    expect(override).toMatchObject({ name: "Mio switch", drawing: { elements: [] } });
    expect((override.drawingTop as { elements: unknown[] }).elements).toHaveLength(1);
  });

  it("writes a device's and an accessory's own drawing with one project change each", () => {
    const calls: [string, string, Record<string, unknown>][] = [];
    const setters = {
      setDeviceStyle: (id: string, patch: Record<string, unknown>) => calls.push(["device", id, patch]),
      setRackAccessoryStyle: (id: string, patch: Record<string, unknown>) => calls.push(["accessory", id, patch]),
    };
    const drawing = { elements: [] };
    saveToTarget({ kind: "device", id: "d1", view: "top" }, drawing, setters);
    saveToTarget({ kind: "device", id: "d1" }, drawing, setters);
    saveToTarget({ kind: "accessory", id: "a1" }, drawing, setters);
    expect(calls).toEqual([
      ["device", "d1", { customDrawingTop: drawing }],
      ["device", "d1", { customDrawing: drawing }],
      ["accessory", "a1", { customDrawing: drawing }],
    ]);
  });

  it("resolves a vanished target to nothing", () => {
    expect(resolveTarget({ kind: "libraryType", id: "nope" }, null)).toBeNull();
    expect(resolveTarget({ kind: "device", id: "gone" }, { devices: [], rackAccessories: [] })).toBeNull();
  });

  it("reports ports whose ids differ as ignored when copying with positions", () => {
    const source = { elements: [createElement("led"), { id: "p", kind: "port", portId: "other", x: 0.5, y: 0.5 }] };
    const copied = copyDrawingFromType(source, [], [{ id: "in1" }], true);
    expect(copied.copiedPorts).toBe(0);
    expect(copyMessage(copied, "Mixer", true)).toBe('Copiato 1 elemento da "Mixer" · 0 porte posizionate, 1 non presente qui ignorata');
  });
});
