import { describe, expect, it } from "vitest";
import type { Port } from "../model/records";
import {
  borderColorOf,
  borderWidthOf,
  canRemovePort,
  changePortSide,
  commitBlockSize,
  commitBorderWidth,
  commitMeasure,
  commitOffset,
  commitPortRows,
  commitRackUnits,
  distributeSide,
  newPort,
  pickIcon,
  portGroups,
  setPortMember,
  shownPhysicalFields,
  stepValue,
  textColorOf,
} from "./typeFieldRules";

const port = (id: string, side: Port["side"], offset: number, type = "any"): Port => ({ id, label: id, type, side, offset });

describe("field commits", () => {
  it.each([
    ["10", 30],
    ["120", 120],
    ["80,6", 81],
    ["abc", null],
    ["", null],
  ])("block size %j → %j", (text, expected) => expect(commitBlockSize(text)).toBe(expected));

  it.each([
    ["12,4", 4, 12],
    ["12.4", 4, 12],
    ["4", 4, null],
    ["4,2", 4, null],
    ["", 4, null],
    ["uno", 4, null],
    ["0", undefined, null],
    ["-3", 2, 0],
  ])("rack units %j over %j → %j", (text, current, expected) => expect(commitRackUnits(text, current)).toBe(expected));

  it("an empty measure removes the member, a non-number is ignored, negatives become 0", () => {
    expect(commitMeasure("")).toEqual({ kind: "remove" });
    expect(commitMeasure("  ")).toEqual({ kind: "remove" });
    expect(commitMeasure("x")).toEqual({ kind: "ignore" });
    expect(commitMeasure("482,6")).toEqual({ kind: "set", value: 482.6 });
    expect(commitMeasure("-1")).toEqual({ kind: "set", value: 0 });
    expect(shownPhysicalFields(2)).toEqual(["physicalWidthMm"]);
    expect(shownPhysicalFields(0)).toEqual(["physicalWidthMm", "physicalHeightMm", "physicalDepthMm"]);
    expect(shownPhysicalFields(undefined)).toHaveLength(3);
  });

  it.each([
    [commitPortRows, "0", null],
    [commitPortRows, "12.4", 12],
    [commitPortRows, "x", null],
    [commitOffset, "1.4", 1],
    [commitOffset, "-0,2", 0],
    [commitOffset, "0,25", 0.25],
    [commitBorderWidth, "9", 8],
    [commitBorderWidth, "1,3", 1.5],
    [commitBorderWidth, "-1", 0],
  ] as const)("%o %j → %j", (commit, text, expected) => expect(commit(text)).toBe(expected));

  it("arrow keys step within the bounds", () => {
    expect(stepValue(8, 1, 1, 1, 8)).toBe(8);
    expect(stepValue(1, -1, 1, 1, 8)).toBe(1);
    expect(stepValue(7.5, 1, 0.5, 0, 8)).toBe(8);
    expect(stepValue(0.3, -1, 0.01, 0, 1)).toBeCloseTo(0.29);
  });
});

describe("appearance", () => {
  it.each([
    [{ color: "#ffffff" }, "#0f172a", true],
    [{}, "#f8fafc", true],
    [{ color: "#969696" }, "#f8fafc", true],
    [{ color: "#979797" }, "#0f172a", true],
    [{ color: "#ffffff", textColor: "#ff0000" }, "#ff0000", false],
  ])("text colour of %j → %s", (type, color, auto) => expect(textColorOf(type)).toEqual({ color, auto }));

  it("shows a white border for a non-colour, 1 for no thickness, and clears a re-picked icon", () => {
    expect(borderColorOf({ borderColor: "red" })).toBe("#ffffff");
    expect(borderColorOf({ borderColor: "#123456" })).toBe("#123456");
    expect(borderWidthOf({})).toBe(1);
    expect(pickIcon("camera", "camera")).toBeUndefined();
    expect(pickIcon("camera", "tv")).toBe("tv");
  });
});

describe("port list", () => {
  it("distributes a side in list order and leaves the others", () => {
    const ports = [port("a", "left", 0.1), port("b", "left", 0.2), port("x", "top", 0.3), port("c", "left", 0.9)];
    const next = distributeSide(ports, "left")!;
    expect(next.filter((p) => p.side === "left").map((p) => p.offset)).toEqual([0.08, 0.5, 0.92]);
    expect(next[2]).toBe(ports[2]);
    expect(distributeSide(ports, "top")).toBeNull();
  });

  it("adds P(n+1) on the right in the widest gap, with a time id", () => {
    expect(newPort([], 0x10000)).toMatchObject({ label: "P1", type: "any", side: "right", offset: 0.5 });
    expect(newPort([], 0x10000).id).toMatch(/^custom-port-1ekg-[0-9a-z]{0,4}$/);
    const added = newPort([port("a", "right", 0.2), port("b", "right", 0.8), port("c", "top", 0.5)]);
    expect(added.label).toBe("P4");
    expect(added.offset).toBeCloseTo(0.5);
  });

  it("a side change recomputes the offset against the new side", () => {
    const ports = [port("a", "right", 0.5), port("b", "top", 0.2)];
    const next = changePortSide(ports, 0, "top");
    expect(next[0]).toMatchObject({ side: "top" });
    expect(next[0]!.offset).toBeCloseTo(0.56);
    expect(changePortSide(ports, 1, "top")[1]).toEqual(ports[1]);
  });

  it("groups by side in order with counts, keeps the last port, and drops the direction with the class", () => {
    const ports = [port("a", "left", 0.1), port("b", "top", 0.2), port("c", "left", 0.9)];
    expect(portGroups(ports).map((g) => [g.side, g.indexes])).toEqual([
      ["top", [1]],
      ["right", []],
      ["bottom", []],
      ["left", [0, 2]],
    ]);
    expect(canRemovePort([ports[0]!])).toBe(false);
    expect(canRemovePort(ports)).toBe(true);
    const poe = { ...port("l", "right", 0.5, "lan"), poeClass: "PoE+", poeDirection: "out" };
    expect(setPortMember(poe, "poeClass", "")).not.toHaveProperty("poeDirection");
  });
});
