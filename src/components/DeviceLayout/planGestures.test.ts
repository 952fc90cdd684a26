import { describe, expect, it } from "vitest";
import { snapAngle } from "../../planModel/snapping";
import { decidePress, droppedDevice, insertVertex, pickText, removeVertex, resizeFromHandle, stepGesture, type Gesture, type MoveDeps, type PressInput, type PressTarget } from "./planGestures";
import { byLayoutZ, mirroredPose, placeCodeLabels, placeFloorLabel } from "./planLabels";

const EMPTY: PressTarget = { role: null, data: {}, key: null };
const DEVICE: PressTarget = { role: "device-body", data: { deviceId: "cam" }, key: "device:cam" };
const ZONE: PressTarget = { role: "layout-zone-fill", data: { zoneId: "z1" }, key: "zone:z1" };

function press(fields: Partial<PressInput>): PressInput {
  return {
    tool: "pan",
    pointerType: "mouse",
    button: 0,
    alt: false,
    additive: false,
    fingers: 0,
    busy: false,
    canEdit: true,
    hasCad: true,
    armedDeviceId: null,
    target: EMPTY,
    selection: [],
    canMove: () => true,
    selectedDeviceId: null,
    drafts: { dimensionPoints: 0, sharedRoute: null, zoneDraft: false, floorDraft: false, editingZoneId: null, editingFloorId: null, twoPoint: 0, pendingJunction: false, pendingRack: false },
    ...fields,
  };
}

describe("a press on the floor plan", () => {
  it.each<[string, Partial<PressInput>, unknown, string | null]>([
    ["middle button in crop pans", { tool: "crop", button: 1 }, { kind: "pan" }, null],
    ["Alt + left in measure pans", { tool: "measure", alt: true }, { kind: "pan" }, null],
    ["the right button does nothing", { button: 2 }, { kind: "none" }, null],
    ["an armed device is placed, whatever is pressed", { armedDeviceId: "tv", target: DEVICE, button: 1 }, { kind: "tap-place", deviceId: "tv" }, null],
    ["Shift on a selected item only toggles it", { additive: true, target: ZONE, selection: ["zone:z1"] }, { kind: "toggle", key: "zone:z1" }, null],
    ["an unselected device becomes the only selection and is dragged", { target: DEVICE }, { kind: "device", deviceId: "cam", press: "drag" }, "device:cam"],
    ["a selected device alone drags as a device", { target: DEVICE, selection: ["device:cam"], selectedDeviceId: "cam" }, { kind: "device", deviceId: "cam", press: "drag" }, null],
    ["a selected device in a group moves the movable part of the group", { target: DEVICE, selection: ["device:cam", "zone:z1", "dimension:q"], canMove: (key: string) => key !== "dimension:q" }, { kind: "group-move", keys: ["device:cam", "zone:z1"] }, null],
    ["a group none of which moves does nothing", { target: ZONE, selection: ["zone:z1", "dimension:q"], canMove: () => false }, { kind: "none" }, null],
    ["a finger on an unselected device selects and pans", { pointerType: "touch", fingers: 1, target: DEVICE }, { kind: "device", deviceId: "cam", press: "select-pan" }, null],
    ["a finger on a selected device arms a drag", { pointerType: "touch", fingers: 1, target: DEVICE, selectedDeviceId: "cam" }, { kind: "device", deviceId: "cam", press: "armed-drag" }, null],
    ["a second finger pinches", { pointerType: "touch", fingers: 2 }, { kind: "pinch" }, null],
    ["a second finger during a gesture does nothing", { pointerType: "touch", fingers: 2, busy: true }, { kind: "none" }, null],
    ["a third finger is ignored", { pointerType: "touch", fingers: 3 }, { kind: "none" }, null],
    ["the rotation handle rotates", { target: { role: "cad-rotate-handle", data: {}, key: null } }, { kind: "rotate" }, null],
    ["a resize handle resizes", { target: { role: "resize-handle", data: { deviceId: "cam", axis: "height" }, key: null } }, { kind: "resize", deviceId: "cam", axis: "height" }, null],
    ["a route vertex in route", { tool: "route", target: { role: "layout-route-vertex-handle", data: { cableId: "c1", index: "1" }, key: null } }, { kind: "vertex", target: "cable", id: "c1", index: 1 }, null],
    ["a cable in pan selects it", { target: { role: "layout-cable", data: { cableId: "c1" }, key: null } }, { kind: "select", what: "cable", id: "c1" }, null],
    ["the background in pan pans", {}, { kind: "pan" }, null],
    ["the background in select picks", { tool: "select" }, { kind: "pick" }, null],
    ["a zone in zone-trace selects it", { tool: "zone-trace", target: ZONE }, { kind: "select", what: "zone", id: "z1" }, null],
    ["a zone draft takes the point", { tool: "zone-trace", drafts: { ...press({}).drafts, zoneDraft: true } }, { kind: "trace-point", shape: "zone" }, null],
    ["a pending rack is placed", { tool: "rack", drafts: { ...press({}).drafts, pendingRack: true } }, { kind: "place-rack" }, null],
    ["dimension takes a point", { tool: "dimension" }, { kind: "dimension-point" }, null],
    ["read-only: a device is selected, never dragged", { canEdit: false, target: DEVICE }, { kind: "device", deviceId: "cam", press: "select" }, "device:cam"],
    ["read-only: measuring starts", { canEdit: false, tool: "measure" }, { kind: "two-point", tool: "measure" }, null],
    ["read-only: no crop, no calibration, no dimension", { canEdit: false, tool: "crop" }, { kind: "none" }, null],
    ["read-only: no group move", { canEdit: false, target: ZONE, selection: ["zone:z1"] }, { kind: "none" }, null],
  ])("%s", (_, fields, action, selectOnly) => {
    const decision = decidePress(press(fields));
    expect(decision.action).toEqual(action);
    expect(decision.selectOnly).toBe(selectOnly);
  });
});

const deps = (over: Partial<MoveDeps> = {}): MoveDeps => ({
  snapMove: (dx, dy) => ({ dx, dy }),
  snapPoint: (p) => p,
  snapAngle: (degrees) => snapAngle(degrees, 45),
  deviceRect: () => ({ x: 0, y: 0, width: 100, height: 50, rotation: 0 }),
  deviceSize: () => ({ width: 200, height: 100 }),
  mmPerUnit: 2,
  ...over,
});

describe("a move of the running gesture", () => {
  it("moves a finger drag only from 10 px", () => {
    const drag: Gesture = { kind: "device", deviceId: "cam", start: { x: 0, y: 0 }, anchor: { x: 100, y: 100 }, startScreen: { x: 0, y: 0 }, finger: true, moved: false };
    expect(stepGesture(drag, { p: { x: 9, y: 0 }, screen: { x: 9, y: 0 }, alt: false }, deps()).effect).toEqual({ kind: "none" });
    const moved = stepGesture(drag, { p: { x: 10, y: 0 }, screen: { x: 10, y: 0 }, alt: false }, deps());
    expect(moved.effect).toEqual({ kind: "device", x: 110, y: 100 });
    // Once moving, it follows every move.
    expect(stepGesture(moved.gesture, { p: { x: 3, y: 0 }, screen: { x: 3, y: 0 }, alt: false }, deps()).effect).toEqual({ kind: "device", x: 103, y: 100 });
  });

  it("snaps a rotation within 5° of the step, free with Alt", () => {
    const rotate: Gesture = { kind: "rotate", gestureId: "rot:1", key: "device:cam", centre: { x: 0, y: 0 }, angle: null };
    const at = (degrees: number) => ({ x: Math.sin((degrees * Math.PI) / 180) * 100, y: -Math.cos((degrees * Math.PI) / 180) * 100 });
    const angle = (degrees: number, alt: boolean) => stepGesture(rotate, { p: at(degrees), screen: { x: 0, y: 0 }, alt }, deps()).effect;
    expect(angle(48, false)).toEqual({ kind: "rotate", angle: 45 });
    expect(angle(52, false)).toEqual({ kind: "rotate", angle: 52 });
    expect(angle(48, true)).toEqual({ kind: "rotate", angle: 48 });
  });

  it.each([
    ["mm (stored mm)", 1, { width: 120, height: 30, unit: "mm" }],
    ["m: the least size and the rounding in stored millimetres", 1000, { width: 60000, height: 7000, unit: "mm" }],
    ["uncalibrated", null, { width: 60, height: 30, unit: "units" }],
  ] as const)("resizes on a drawing in %s", (_, mmPerUnit, size) => {
    const rect = { x: 0, y: 0, width: 40, height: 20, rotation: 0 };
    const p = mmPerUnit === 1000 ? { x: 60, y: 7 } : mmPerUnit === 1 ? { x: 120, y: 4 } : { x: 60, y: 4 };
    expect(resizeFromHandle(rect, p, "both", { width: 0, height: 0 }, mmPerUnit)).toEqual(size);
  });

  it("keeps the other side of a one-axis resize, in the device's own frame", () => {
    const turned = { x: 0, y: 0, width: 100, height: 50, rotation: 90 };
    // Turned by 90° about (50, 25): the local right edge points down.
    expect(resizeFromHandle(turned, { x: 50, y: 25 + 70 }, "width", { width: 200, height: 100 }, 2)).toEqual({ width: 240, height: 100, unit: "mm" });
  });

  it("turns a pending pick into a window to the right and a crossing to the left after 4 px", () => {
    const pick: Gesture = { kind: "pick", startScreen: { x: 100, y: 100 }, start: { x: 10, y: 10 }, area: null, mode: "window", shift: false };
    expect(stepGesture(pick, { p: { x: 11, y: 10 }, screen: { x: 103, y: 100 }, alt: false }, deps()).effect.kind).toBe("none");
    expect(stepGesture(pick, { p: { x: 20, y: 20 }, screen: { x: 104, y: 100 }, alt: false }, deps()).effect).toEqual({ kind: "area", rect: { x1: 10, y1: 10, x2: 20, y2: 20 }, mode: "window" });
    expect(stepGesture(pick, { p: { x: 0, y: 20 }, screen: { x: 96, y: 100 }, alt: false }, deps()).effect).toMatchObject({ mode: "crossing" });
  });
});

describe("vertex edits", () => {
  const triangle = [
    { x: 0, y: 0 },
    { x: 100, y: 0 },
    { x: 0, y: 100 },
  ];
  it("keeps a triangle's vertices and a two-point route's", () => {
    expect(removeVertex(triangle, 1, true)).toBeNull();
    expect(removeVertex(triangle.slice(0, 2), 0, false)).toBeNull();
    expect(removeVertex([...triangle, { x: 5, y: 5 }], 3, true)).toEqual(triangle);
  });
  it("inserts after the start of the nearest edge, the closing edge included", () => {
    expect(insertVertex(triangle, { x: 50, y: -1 }, true)).toEqual([triangle[0], { x: 50, y: -1 }, triangle[1], triangle[2]]);
    expect(insertVertex(triangle, { x: -1, y: 50 }, true)).toEqual([...triangle, { x: -1, y: 50 }]);
    // Open: the closing edge does not exist, the nearest is the second segment.
    expect(insertVertex(triangle, { x: -1, y: 50 }, false)).toEqual([triangle[0], triangle[1], { x: -1, y: 50 }, triangle[2]]);
  });
});

describe("overlay layout", () => {
  it("draws by layoutZ, missing first, ties in input order", () => {
    const list = [{ id: "a", layoutZ: 2 }, { id: "b" }, { id: "c", layoutZ: 1 }, { id: "d", layoutZ: 1 }, { id: "e", layoutZ: null }];
    expect(byLayoutZ(list).map((d) => d.id)).toEqual(["b", "e", "c", "d", "a"]);
  });

  it.each([
    [30, false, false, { rotation: 30, flip: null }],
    [30, true, true, { rotation: 210, flip: null }],
    [30, true, false, { rotation: 330, flip: "horizontal" }],
    [0, false, true, { rotation: 0, flip: "vertical" }],
  ] as const)("mirrors rotation %s (x %s, y %s)", (rotation, x, y, pose) => expect(mirroredPose(rotation, x, y)).toEqual(pose));

  it("places code labels: none for spaces, width by characters, 90° swaps the box, least overlap then the earlier", () => {
    const rect = { x: 0, y: 0, width: 40, height: 20, rotation: 0 };
    const labels = placeCodeLabels(
      [
        { id: "blank", code: "   ", rect },
        { id: "a", code: "CAM-01", rect },
        { id: "b", code: "CAM-02", rect },
      ],
      1,
    );
    expect(labels.map((l) => l.id)).toEqual(["a", "b"]);
    // Width round((6 × 5.5 + 12) × 1) = 45, height 14, above the device with a gap of 4.
    expect(labels[0]!.box).toEqual({ x1: -2.5, y1: -18, x2: 42.5, y2: -4 });
    // The second takes the right side, free.
    expect(labels[1]!.box).toEqual({ x1: 44, y1: 3, x2: 89, y2: 17 });
    const turned = placeCodeLabels([{ id: "t", code: "X", rect: { ...rect, rotation: 90 } }], 2);
    // Centre (20, 10), box 20 × 40 when turned: above at 10 − 20 − 4 − 28; width round(17.5 × 2).
    expect(turned[0]!.box).toEqual({ x1: 2.5, y1: -42, x2: 37.5, y2: -14 });
    // Four devices round one spot: the fifth label overlaps everything and takes the least, else the first.
    const crowd = placeCodeLabels(["1", "2", "3", "4", "5"].map((id) => ({ id, code: "AB", rect })), 1);
    expect(crowd[4]!.box).toEqual(crowd[0]!.box);
  });

  it("puts a floor label outside when it fits, else inside at the centre", () => {
    const bounds = { x1: 10, y1: 10, x2: 90, y2: 90 };
    const input = { name: "Piano 1", bounds, otherFloors: [], zones: [], allowed: { x1: 0, y1: 0, x2: 300, y2: 100 }, s: 0.1 };
    // Left does not fit (x 0), right does.
    expect(placeFloorLabel(input)).toEqual({ x: 100, y: 50, anchor: "start" });
    expect(placeFloorLabel({ ...input, allowed: { x1: 0, y1: 0, x2: 100, y2: 100 } })).toEqual({ x: 50, y: 50, anchor: "middle" });
    // A zone over the centre sends it to the next free corner.
    const zones = [{ x1: 30, y1: 30, x2: 70, y2: 70 }];
    expect(placeFloorLabel({ ...input, allowed: { x1: 0, y1: 0, x2: 100, y2: 100 }, zones })).toEqual({ x: 20, y: 20.8, anchor: "start" });
  });
});

describe("picks and drops", () => {
  it("picks the first shown text whose box holds the point", () => {
    const text = (value: string, x: number) => ({ kind: "text" as const, x, y: 10, value, height: 5, rotation: 0 });
    const entities = [{ kind: "line" as const, x1: 0, y1: 0, x2: 100, y2: 100 }, text("hidden", 0), text("a", 0), text("b", 0), text("far", 500)];
    const inside = (t: { x: number }, x: number) => (Math.abs(x - t.x) < 50 ? 0 : 10);
    expect(pickText(entities, { x: 5, y: 8 }, (_, i) => i !== 1, inside)).toBe(2);
    expect(pickText(entities, { x: 300, y: 8 }, () => true, inside)).toBeNull();
  });

  it.each([
    ["a known device", ["application/x-project-device-id"], "cam", "cam"],
    ["an unknown id", ["application/x-project-device-id"], "ghost", null],
    ["another type", ["text/plain"], "cam", null],
    ["an empty id", ["application/x-project-device-id"], "", null],
  ] as const)("drops %s", (_, types, id, placed) => {
    expect(droppedDevice(types, () => id, (entry) => entry === "cam", "application/x-project-device-id")).toBe(placed);
  });
});
