import { describe, expect, it } from "vitest";
import { GOVERNANCE_ACTIONS, INTERFACE_ACTIONS, type ProjectAction } from "./actions";
import { ACTION_CATEGORIES, ACTION_TYPES, editIntentTarget } from "./categories";
import { handledActionTypes } from "./reducer";

describe("action table", () => {
  it("lists each of the 131 action types once, every handled type among them", () => {
    expect(ACTION_TYPES).toHaveLength(131);
    expect(handledActionTypes().filter((type) => !Object.hasOwn(ACTION_CATEGORIES, type))).toEqual([]);
    expect([INTERFACE_ACTIONS.size, GOVERNANCE_ACTIONS.size]).toEqual([17, 5]);
    expect([...INTERFACE_ACTIONS].filter((type) => ACTION_CATEGORIES[type] !== null)).toEqual([]);
    expect([...GOVERNANCE_ACTIONS].map((type) => ACTION_CATEGORIES[type])).toEqual(Array(5).fill("project"));
  });

  it.each<[ProjectAction, unknown]>([
    [{ type: "MOVE_DEVICE", id: "d", x: 0, y: 0 }, { type: "device", id: "d" }],
    [{ type: "TOGGLE_LOCK", id: "c" }, { type: "connection", id: "c" }],
    [{ type: "ADD_RACK_ACCESSORY", typeId: "t", rackId: "r", rackPosition: 1, ru: 1, label: "" }, { type: "rack", id: "r" }],
    [{ type: "ADD_RACK_ACCESSORY", typeId: "t", rackId: null, rackPosition: null, ru: 1, label: "" }, null],
    [{ type: "ADD_DIN_ACCESSORY", typeId: "t", dinPanelId: "p", row: 1, moduleStart: 1, moduleWidth: 1, label: "" }, { type: "electrical_panel", id: "p" }],
    [{ type: "ADD_DEVICE", typeId: "t", x: 0, y: 0, label: "" }, null],
    [{ type: "REMOVE_DEVICE", id: "d" }, null],
  ])("edit intent of %o", (action, target) => {
    expect(editIntentTarget(action)).toEqual(target);
  });
});
