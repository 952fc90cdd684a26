import { describe, expect, it } from "vitest";
import { consentFormModel } from "./consentForm";

const items = (count: number) => Array.from({ length: count }, (_, i) => ({ key: `l:p${i}` }));
const keys = (count: number) => items(count).map((item) => item.key);

describe("the grant form's model", () => {
  it.each([
    // name, item count, chosen, toggles, expected
    ["no projects at all, future ticked", 0, 0, { includeFuture: true }, { scope: "all", futureAvailable: true, tooMany: false, canSubmit: true }],
    ["no projects at all, future off", 0, 0, {}, { scope: "selected", futureAvailable: true, canSubmit: false }],
    ["every project and the future", 3, 3, { includeFuture: true }, { scope: "all", futureAvailable: true, canSubmit: true }],
    ["one project un-chosen after the future was ticked", 3, 2, { includeFuture: true }, { scope: "selected", futureAvailable: false, canSubmit: true }],
    ["nothing chosen", 3, 0, {}, { scope: "selected", canSubmit: false, proposing: false }],
    ["nothing chosen, new projects only", 3, 0, { proposeNew: true }, { canSubmit: true, proposing: true, capabilities: { proposeExisting: false, proposeNewProject: true } }],
    ["nothing chosen, both proposals", 3, 0, { proposeNew: true, proposeExisting: true }, { canSubmit: false, proposing: true }],
    ["51 chosen", 60, 51, {}, { scope: "selected", tooMany: true, canSubmit: false }],
    ["50 chosen", 60, 50, { proposeExisting: true }, { tooMany: false, canSubmit: true, capabilities: { proposeExisting: true, proposeNewProject: false } }],
    ["all 60 and the future", 60, 60, { includeFuture: true }, { scope: "all", tooMany: false, canSubmit: true }],
  ])("%s", (_name, count, chosen, toggles, expected) => {
    expect(consentFormModel(items(count), keys(chosen), toggles, 50)).toMatchObject(expected);
  });
});
