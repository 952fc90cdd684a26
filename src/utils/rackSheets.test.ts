import { describe, expect, it } from "vitest";
import { sheetGeometry } from "../sheets/geometry";
import { rackContentSize, rackIndexEntry, rackSheetId, rackSheetScale, racksInScope, rackZoneLabel } from "./rackSheets";

const PX_PER_MM = 96 / 25.4;
const box = { widthMm: 67.5, heightMm: 40 };

describe("rack sheets", () => {
  it("sizes the content, wheels adding 18.4 px", () => {
    expect(rackContentSize(240, 42, "fisso")).toEqual({ width: 240 * 1.15 + 16 + 482.6 * 0.45, height: (42 * 44.45 + 80) * 0.45 });
    expect(rackContentSize(240, 42, "ruote").height - rackContentSize(240, 42, "fisso").height).toBeCloseTo(18.4);
  });

  it("names sheets, zone labels, index entries and scopes", () => {
    const racks = [
      { id: "a", name: "Rack A", totalU: 42, zone: "Regia" },
      { id: "b", name: "Rack B", totalU: 12 },
    ];
    expect([rackSheetId(0), rackSheetId(11)]).toEqual(["R-001", "R-012"]);
    expect(racks.map(rackZoneLabel)).toEqual(["Regia — Rack A", "Rack B"]);
    expect(rackIndexEntry(racks[0]!, [{ id: "z", name: "Regia", floor: "Piano 1" }])).toBe("Rack A — Piano 1 - Regia");
    expect(rackIndexEntry(racks[0]!, [])).toBe("Rack A — Regia");
    expect(racksInScope(racks, { kind: "zone", zone: "Regia" }).map((rack) => rack.id)).toEqual(["a"]);
    expect(racksInScope(racks, { kind: "rack", id: "b" }).map((rack) => rack.id)).toEqual(["b"]);
    expect(racksInScope(racks, null)).toHaveLength(2);
  });

  it("answers an approximate scale on A3 landscape without a plan", () => {
    const content = rackContentSize(240, 42, "fisso");
    const result = rackSheetScale(content, box, "compact", null);
    const area = sheetGeometry({ paper: "A3", orientation: "landscape", variant: "compact" }).drawingArea;
    const scale = Math.min(1, (area.w - 16) / (content.width / PX_PER_MM), (area.h - 16) / (content.height / PX_PER_MM));
    expect(result.scale).toBeCloseTo(scale);
    expect(result.label).toBe(`≈ 1:${Math.round(1 / ((scale * 0.45) / PX_PER_MM))}`);
    expect(result.reserve).toBeNull();
  });

  it("raises a plan's scale to the next standard one and keeps the right reserve on a tie", () => {
    // Small content fits at full size either way: a tie.
    expect(rackSheetScale({ width: 100, height: 100 }, box, "compact", { paper: "A3", orientation: "landscape" }).reserve).toBe("right");
    // Wide content loses less to a box above it.
    const wide = { width: 3000, height: 100 };
    const result = rackSheetScale(wide, box, "compact", { paper: "A3", orientation: "landscape" });
    expect(result.reserve).toBe("top");
    expect([1, 2, 5, 10, 20, 25, 50]).toContain(result.denominator);
    expect(result.label).toBe(`1:${result.denominator}`);
    expect(result.scale).toBeCloseTo(PX_PER_MM / (0.45 * result.denominator));
    // A tall rack loses less to a box on its right than above it.
    expect(rackSheetScale(rackContentSize(240, 42, "fisso"), { widthMm: 67.5, heightMm: 60 }, "compact", { paper: "A3", orientation: "landscape" }).reserve).toBe("right");
  });

  it("takes portrait under auto only when it is more than 1.03 times the landscape scale", () => {
    const tall = rackContentSize(240, 60, "fisso");
    expect(rackSheetScale(tall, box, "compact", { paper: "A3", orientation: "auto" }).orientation).toBe("portrait");
    // Square content fits landscape and portrait about alike: landscape stays.
    expect(rackSheetScale({ width: 400, height: 400 }, box, "compact", { paper: "A3", orientation: "auto" }).orientation).toBe("landscape");
  });
});
