import { describe, expect, it } from "vitest";
import type { AnyRecord, Connection, Device } from "../../model/records";
import { cableCommissioningState, cableTestResult, cableTestSummary, deviceCommissioningState, raiseStatus } from "./state";

const device = (fields: Partial<Device> = {}): Device => ({ id: "d", typeId: "t", label: "D", x: 0, y: 0, ...fields });
const cable = (fields: Partial<Connection> = {}): Connection => ({
  id: "c",
  code: "C-01",
  type: "lan",
  fromDeviceId: "a",
  fromPortId: "p",
  toDeviceId: "b",
  toPortId: "p",
  ...fields,
});
const test = (target: string | null, result: string, testedAt: string): AnyRecord => ({ id: `t-${testedAt}-${target}`, target, result, testedAt });

describe("device state", () => {
  it.each<[string, Partial<Device>, string, boolean]>([
    ["nothing done", {}, "not_started", false],
    ["only planned", { commissioningStatus: "planned" }, "not_started", false],
    ["installed by its stage", { commissioning: { install: "done" } }, "in_progress", true],
    ["connected by its status", { commissioningStatus: "connected" }, "in_progress", true],
    ["a passed check", { commissioning: { verify: "pass" } }, "in_progress", false],
    ["a failed check", { commissioningStatus: "passed", commissioning: { verify: "fail" } }, "failed", true],
    ["an issue", { commissioningStatus: "issue", commissioning: { install: "done" } }, "failed", true],
    ["passed", { commissioningStatus: "passed" }, "complete", true],
  ])("%s", (_name, fields, state, installed) => {
    expect(deviceCommissioningState(device(fields))).toMatchObject({ state, installed });
  });

  it("lists as missing the empty stages and a check not passed", () => {
    expect(deviceCommissioningState(device({ commissioning: { install: "done", power: "na", verify: "fail" } })).missing).toEqual(["config", "verify"]);
  });

  it.each([
    ["", "installed", "installed"],
    ["configured", "installed", "configured"],
    ["issue", "tested", "issue"],
    ["planned", "passed", "passed"],
  ])("raising %j with %s gives %s", (current, next, result) => {
    expect(raiseStatus(current, next)).toBe(result);
  });
});

describe("cable tests", () => {
  const branched = (testRecords: AnyRecord[]) =>
    cable({ toEndpoints: [{ id: "branch-1", deviceId: "x", portId: "p" }, { deviceId: "y", portId: "q" }], testRecords });

  it("takes the newest record per target, a whole-cable record counting for every target", () => {
    const whole = test(null, "pass", "2025-01-01T10:00:00Z");
    expect(cableTestSummary(branched([whole])).targets.map((target) => [target.id, target.label, target.latest?.result])).toEqual([
      ["primary", "Principale", "pass"],
      ["branch-1", "Diramazione 1", "pass"],
      ["legacy:y:q", "Diramazione 2", "pass"],
    ]);
    expect(cableTestResult(branched([whole]))).toBe("pass");
    expect(cableTestResult(branched([whole, test("branch-1", "fail", "2025-01-02T10:00:00Z")]))).toBe("fail");
    expect(cableTestResult(branched([test("primary", "pass", "2025-01-01T10:00:00Z")]))).toBe("partial");
    expect(cableTestResult(branched([test("primary", "not_tested", "2025-01-01T10:00:00Z")]))).toBe("not_tested");
  });

  it("orders equal times by their place in the list, the later first", () => {
    const same = "2025-01-01T10:00:00Z";
    const summary = cableTestSummary(cable({ testRecords: [test(null, "fail", same), { ...test(null, "pass", same), id: "later" }] }));
    expect(summary.latest?.id).toBe("later");
    expect(summary.result).toBe("pass");
  });

  it("falls back to the stored test stage without records", () => {
    expect(cableTestResult(cable({ testStatus: "da_testare" }))).toBe("not_tested");
    expect(cableTestResult(cable({ testStatus: "fail" }))).toBe("fail");
    expect(cableTestResult(cable())).toBe("none");
  });

  it("derives the cable's state from its stages", () => {
    expect(cableCommissioningState(cable()).state).toBe("not_started");
    expect(cableCommissioningState(cable({ labelStatus: "etichettato" })).state).toBe("in_progress");
    expect(cableCommissioningState(cable({ testStatus: "fail", verifyStatus: "verificato" })).state).toBe("failed");
    const done = cable({ installStatus: "posato", terminationStatus: "terminato", labelStatus: "etichettato", testStatus: "pass", verifyStatus: "verificato" });
    expect(cableCommissioningState(done)).toMatchObject({ state: "complete", missing: [] });
    const mixed = cable({ installStatus: "posato", segments: [{ id: "s", startFraction: 0.5, endFraction: 1, overrides: { installStatus: "da_posare" } }] });
    expect(cableCommissioningState(mixed)).toMatchObject({ state: "in_progress", install: "mixed" });
  });
});
