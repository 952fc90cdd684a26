import { describe, expect, it } from "vitest";
import type { CableSegment, Connection } from "../model/records";
import {
  addSegment,
  branchKey,
  cableInstallStatus,
  clearFieldsFromPoint,
  deleteSegment,
  editBranchSegments,
  editMainRunSegments,
  effectiveInstallStatus,
  effectivePhysicalType,
  installStatusCounts,
  normalizeSegments,
  segmentRanges,
  segmentSummary,
  setFieldsFromPoint,
  updateSegment,
  validateSegments,
  valueAtFraction,
} from "./cableSegments";
import { stageLabel, stageOptions, stageTone } from "./workStages";

const seg = (id: string, startFraction: number, endFraction: number, overrides: CableSegment["overrides"] = {}): CableSegment => ({
  id,
  startFraction,
  endFraction,
  overrides,
});

const spans = (segments: readonly CableSegment[]) => segments.map((s) => [s.startFraction, s.endFraction, s.overrides]);

function cable(fields: Partial<Connection> = {}): Connection {
  return { id: "cbl-1-a", fromDeviceId: "a", fromPortId: "p", toDeviceId: "b", toPortId: "p", type: "lan", code: "C-01", ...fields };
}

const TO_INSTALL = { installStatus: "da_posare", physicalCableTypeId: "pct-utp" };

describe("work stages", () => {
  it("offers the stored values with their labels, the empty value first", () => {
    expect(stageOptions("testStatus")).toEqual([
      { value: "", label: "Non specificato" },
      { value: "da_testare", label: "Da testare" },
      { value: "pass", label: "PASS" },
      { value: "fail", label: "FAIL" },
    ]);
  });

  it.each([
    ["posato", "Posato", "ok"],
    ["etichettato", "Etichettato", "ok"],
    ["da_terminare", "Da terminare", "neutral"],
    ["fail", "FAIL", "bad"],
    ["mixed", "Misto", "warn"],
    ["", "Non specificato", "none"],
    ["verificato", "verificato", "none"],
  ])("%s reads %s with tone %s", (value, label, tone) => {
    expect(stageLabel(value)).toBe(label);
    expect(stageTone(value)).toBe(tone);
  });
});

describe("segment validation", () => {
  it("reports no issue for a missing list and one for a value that is not a list", () => {
    expect(normalizeSegments(undefined)).toEqual({ segments: [], issues: [] });
    expect(normalizeSegments({})).toEqual({ segments: [], issues: [{ type: "invalid-range", message: "segments is not an array" }] });
  });

  it("drops unusable items with their issue and sorts the rest by start", () => {
    const { segments, issues } = normalizeSegments([
      seg("b", 0.5, 0.8),
      null,
      { id: "  ", startFraction: 0, endFraction: 1, overrides: {} },
      { id: "n", startFraction: "0", endFraction: 1 },
      seg("inv", 0.6, 0.6),
      seg("a", 0.1, 0.2),
      seg("out", 0.9, 1.01),
      { id: "o", startFraction: 0.3, endFraction: 0.4, overrides: "x" },
    ]);
    expect(segments.map((s) => s.id)).toEqual(["a", "o", "b"]);
    expect(segments[1]!.overrides).toEqual({});
    expect(issues).toEqual([
      { type: "invalid-range", message: "segment is missing a valid id" },
      { type: "invalid-range", message: "segment is missing a valid id" },
      { type: "invalid-range", segmentId: "n", message: "startFraction/endFraction must be finite numbers" },
      { type: "invalid-range", segmentId: "inv", message: "startFraction must be < endFraction" },
      { type: "out-of-bounds", segmentId: "out" },
    ]);
  });

  it("snaps ends within 1e-9 of the cable's ends, and rejects ends beyond", () => {
    expect(normalizeSegments([seg("a", -5e-10, 1.0000000005)]).segments).toEqual([seg("a", 0, 1)]);
    expect(validateSegments([seg("a", 0.5, 1.01)]).issues).toEqual([{ type: "out-of-bounds", segmentId: "a" }]);
  });

  it("keeps duplicates and overlaps in the list but makes it invalid", () => {
    const overlap = validateSegments([seg("x", 0, 0.5), seg("y", 0.4, 1)]);
    expect(overlap).toEqual({ valid: false, issues: [{ type: "overlap", segmentIds: ["x", "y"] }] });
    const twice = normalizeSegments([seg("x", 0, 0.3), seg("x", 0.5, 1)]);
    expect(twice.segments).toHaveLength(2);
    expect(twice.issues).toEqual([{ type: "duplicate-id", segmentId: "x" }]);
  });

  it("checks install values against the vocabulary", () => {
    expect(validateSegments([seg("a", 0, 1, { installStatus: "posato" })]).valid).toBe(true);
    expect(validateSegments([seg("a", 0, 1, { installStatus: "" })]).valid).toBe(true);
    expect(validateSegments([seg("a", 0, 1, { installStatus: "laid" })]).issues).toEqual([
      { type: "invalid-install-status", segmentId: "a", value: "laid" },
    ]);
  });
});

describe("effective state along a cable", () => {
  it("is one base run for a cable without segments, also with an empty status", () => {
    expect(segmentRanges({}, undefined)).toEqual([
      { startFraction: 0, endFraction: 1, installStatus: "", physicalCableTypeId: null, source: "base" },
    ]);
    expect(effectiveInstallStatus({ installStatus: "" }, []).effectiveStatus).toBe("");
    expect(effectiveInstallStatus(TO_INSTALL, []).effectiveStatus).toBe("da_posare");
  });

  it("is mixed with a laid segment over part of a cable to install", () => {
    const segments = [seg("s", 0.4, 1, { installStatus: "posato" })];
    const status = effectiveInstallStatus(TO_INSTALL, segments);
    expect(status).toMatchObject({ baseStatus: "da_posare", effectiveStatus: "mixed", statuses: ["da_posare", "posato"], hasOverrides: true });
    expect(status.ranges).toEqual([
      { startFraction: 0, endFraction: 0.4, installStatus: "da_posare", physicalCableTypeId: "pct-utp", source: "base" },
      { startFraction: 0.4, endFraction: 1, installStatus: "posato", physicalCableTypeId: "pct-utp", source: "segment", segmentId: "s" },
    ]);
    expect(segmentSummary(TO_INSTALL, segments, [])).toMatchObject({ summary: "40–100% Posato", detail: "0–40% Da posare | 40–100% Posato" });
    expect(effectivePhysicalType(TO_INSTALL, segments)).toMatchObject({ effectiveTypeId: "pct-utp", typeIds: ["pct-utp"] });
  });

  it("names a differing physical cable type in the summary", () => {
    const types = [{ id: "pct-fo", label: "Fibra OM4", code: "FO" }];
    const segments = [seg("s", 0.25, 0.5, { physicalCableTypeId: "pct-fo" })];
    expect(segmentSummary(TO_INSTALL, segments, types).detail).toBe("0–25% Da posare | 25–50% Da posare · Fibra OM4 | 50–100% Da posare");
    expect(effectivePhysicalType(TO_INSTALL, segments).effectiveTypeId).toBe("mixed");
    expect(segmentSummary(TO_INSTALL, [], types)).toMatchObject({ hasOverrides: false, summary: "", detail: "" });
  });

  it.each([
    [0, "da_posare"],
    [0.39, "da_posare"],
    [0.4 - 5e-10, "posato"],
    [0.7 - 2e-9, "posato"],
    [0.7, "da_posare"],
    [1, "da_posare"],
  ])("at %s the value is %s", (fraction, expected) => {
    const segments = [seg("s", 0.4, 0.7, { installStatus: "posato" })];
    expect(valueAtFraction(TO_INSTALL, segments, fraction).installStatus).toBe(expected);
  });

  it("ignores invalid stored segments instead of failing", () => {
    expect(effectiveInstallStatus(TO_INSTALL, [seg("bad", 0.5, 2, { installStatus: "posato" })]).effectiveStatus).toBe("da_posare");
    expect(effectiveInstallStatus(TO_INSTALL, "garbage").effectiveStatus).toBe("da_posare");
  });

  it("counts a cable whose branch is not yet laid as mixed overall, but laid in the chips", () => {
    const connection = cable({
      installStatus: "posato",
      toEndpoints: [{ deviceId: "c", portId: "p", segments: [seg("b", 0, 1, { installStatus: "da_posare" })] }],
    });
    expect(cableInstallStatus(connection)).toBe("mixed");
    expect(installStatusCounts([connection])).toMatchObject({
      counts: [
        { value: "da_posare", count: 0 },
        { value: "posato", count: 1 },
        { value: "mixed", label: "Misto", count: 0 },
      ],
      installedCount: 1,
      total: 1,
    });
  });

  it("lists each mixed cable in the chip's hover text", () => {
    const mixed = cable({ installStatus: "da_posare", segments: [seg("s", 0.4, 1, { installStatus: "posato" })] });
    const noCode = { ...mixed, id: "cbl-2", code: "" };
    const counts = installStatusCounts([mixed, noCode, cable({ installStatus: "da_posare" })]);
    expect(counts.counts[2]).toEqual({
      value: "mixed",
      label: "Misto",
      count: 2,
      title: "C-01: 40–100% Posato\n(senza codice): 40–100% Posato",
    });
    expect(counts.counts[0]!.count).toBe(1);
    expect(counts.installedCount).toBe(0);
  });
});

describe("edits from a point", () => {
  it("adds a segment to the end, then merges a repeat from inside it back into one", () => {
    const first = setFieldsFromPoint(TO_INSTALL, [], 0.4, { installStatus: "posato" });
    expect(first.ok).toBe(true);
    expect(spans(first.segments)).toEqual([[0.4, 1, { installStatus: "posato" }]]);
    const again = setFieldsFromPoint(TO_INSTALL, first.segments, 0.7, { installStatus: "posato" });
    expect(again.ok).toBe(true);
    expect(again.segments).toEqual(first.segments);
  });

  it("cuts a segment at the point when the new value differs", () => {
    const start = [seg("s", 0.4, 1, { installStatus: "posato" })];
    const result = setFieldsFromPoint(TO_INSTALL, start, 0.7, { physicalCableTypeId: "pct-fo" });
    expect(spans(result.segments)).toEqual([
      [0.4, 0.7, { installStatus: "posato" }],
      [0.7, 1, { installStatus: "posato", physicalCableTypeId: "pct-fo" }],
    ]);
    expect(result.segments[0]!.id).toBe("s");
    expect(result.segments[1]!.id).toMatch(/^cseg-[0-9a-z]+-[0-9a-z]{0,4}$/);
  });

  it("changes a segment in place from its start, and removes it when nothing is left", () => {
    const start = [seg("s", 0.4, 1, { installStatus: "posato" })];
    expect(spans(setFieldsFromPoint(TO_INSTALL, start, 0.4, { installStatus: "da_posare" }).segments)).toEqual([[0.4, 1, { installStatus: "da_posare" }]]);
    expect(setFieldsFromPoint(TO_INSTALL, start, 0.4, { installStatus: null })).toEqual({ ok: true, issues: [], segments: [] });
  });

  it("changes nothing when only empty values are set on a base run", () => {
    expect(setFieldsFromPoint(TO_INSTALL, [], 0.2, { installStatus: "" })).toEqual({ ok: true, issues: [], segments: [] });
  });

  it("fails from the very end with its message", () => {
    const start = [seg("s", 0.4, 1, { installStatus: "posato" })];
    expect(setFieldsFromPoint(TO_INSTALL, start, 1.0, { installStatus: "da_posare" })).toEqual({
      ok: false,
      issues: [{ type: "zero-length-window", message: "Nessuno spazio disponibile da questo punto in poi." }],
      segments: start,
    });
  });

  it("refuses a value outside the vocabulary and keeps the old segments", () => {
    const result = setFieldsFromPoint(TO_INSTALL, [], 0.5, { installStatus: "laid" });
    expect(result.ok).toBe(false);
    expect(result.issues[0]!.type).toBe("invalid-install-status");
    expect(result.segments).toEqual([]);
  });

  it("restores a field to the base from a point, cutting the segment that straddles it", () => {
    const start = [seg("a", 0, 0.5, { installStatus: "posato" }), seg("b", 0.5, 1, { physicalCableTypeId: "pct-fo" })];
    const result = clearFieldsFromPoint(TO_INSTALL, start, 0.2, ["installStatus"]);
    expect(result.ok).toBe(true);
    expect(spans(result.segments)).toEqual([
      [0, 0.2, { installStatus: "posato" }],
      [0.5, 1, { physicalCableTypeId: "pct-fo" }],
    ]);
    expect(result.segments[1]).toEqual(start[1]);
    expect(valueAtFraction(TO_INSTALL, result.segments, 0.3).installStatus).toBe("da_posare");
  });

  it("restores only up to the end of the run of equal value", () => {
    const start = [seg("a", 0, 0.3, { installStatus: "posato" }), seg("b", 0.6, 1, { installStatus: "posato" })];
    const result = clearFieldsFromPoint(TO_INSTALL, start, 0, ["installStatus"]);
    expect(spans(result.segments)).toEqual([[0.6, 1, { installStatus: "posato" }]]);
    expect(clearFieldsFromPoint(TO_INSTALL, start, 0.4, ["installStatus"]).segments).toEqual(start);
  });
});

describe("adding, changing and removing segments", () => {
  it("refuses an add that would overlap, and gives a new segment an id", () => {
    const start = [seg("x", 0, 0.5, { installStatus: "posato" })];
    const refused = addSegment(start, { startFraction: 0.4, endFraction: 1, overrides: { installStatus: "posato" } });
    expect(refused.ok).toBe(false);
    expect(refused.issues.map((issue) => issue.type)).toEqual(["overlap"]);
    expect(refused.segments).toEqual(start);
    const added = addSegment(start, { startFraction: 0.5, endFraction: 1, overrides: {} });
    expect(added.ok).toBe(true);
    expect(added.segments[1]!.id).toMatch(/^cseg-/);
  });

  it("updates the ends given and merges the overrides", () => {
    const start = [seg("x", 0, 0.5, { installStatus: "posato" })];
    expect(updateSegment(start, "x", { endFraction: 0.6, overrides: { physicalCableTypeId: "pct-fo" } }).segments).toEqual([
      seg("x", 0, 0.6, { installStatus: "posato", physicalCableTypeId: "pct-fo" }),
    ]);
    expect(updateSegment(start, "y", {})).toEqual({ ok: false, issues: [{ type: "not-found", segmentId: "y" }], segments: start });
    expect(updateSegment(start, "x", { startFraction: 0.7 }).ok).toBe(false);
    expect(deleteSegment(start, "x")).toEqual([]);
  });
});

describe("segment edits on stored cables", () => {
  const laid = (base: unknown, segments: unknown) => setFieldsFromPoint(base as object, segments, 0.5, { installStatus: "posato" });

  it("stores the main run's new segments, or refuses", () => {
    const edited = editMainRunSegments(cable({ installStatus: "da_posare" }), laid);
    expect(spans(edited!.segments!)).toEqual([[0.5, 1, { installStatus: "posato" }]]);
    expect(editMainRunSegments(cable(), () => ({ ok: false, issues: [], segments: [] }))).toBeNull();
  });

  it("gives a branch stored without id an id on its first segment edit", () => {
    const connection = cable({ toEndpoints: [{ deviceId: "c", portId: "p2" }, { id: "branch-x", deviceId: "d", portId: "p" }] });
    expect(branchKey(connection.toEndpoints![0]!)).toBe("legacy:c:p2");
    const edited = editBranchSegments(connection, "legacy:c:p2", laid)!;
    expect(edited.toEndpoints![0]!.id).toMatch(/^branch-[0-9a-z]+-[0-9a-z]{0,4}$/);
    expect(spans(edited.toEndpoints![0]!.segments!)).toEqual([[0.5, 1, { installStatus: "posato" }]]);
    expect(edited.toEndpoints![1]).toBe(connection.toEndpoints![1]);
    expect(editBranchSegments(connection, "legacy:z:z", laid)).toBeNull();
  });
});
