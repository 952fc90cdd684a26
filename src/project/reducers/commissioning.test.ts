import { describe, expect, it } from "vitest";
import type { AnyRecord } from "../../model/records";
import type { ProjectAction } from "../actions";
import { createProjectApi } from "../api";
import { sampleState, testEnvironment, testStore } from "../project.fixture";
import { projectReducer } from "../reducer";
import type { ProjectState } from "../state";

const env = testEnvironment();
const at = "2025-03-01T10:00:00.000Z";
const by = { id: "u-1", name: "Ada" };
const reduce = (state: ProjectState, ...actions: ProjectAction[]) => actions.reduce((current, action) => projectReducer(current, action, env), state);
const cam1 = (state: ProjectState) => state.devices.find((entry) => entry.id === "cam1")!;
const stages = (patch: AnyRecord): ProjectAction => ({ type: "SET_DEVICE_COMMISSIONING", id: "cam1", patch, at, by });
const addIssue = (id: string, fields: AnyRecord = {}): ProjectAction => ({ type: "ADD_ISSUE", issue: { id, title: ` Issue ${id} `, ...fields }, at, by });

describe("device commissioning", () => {
  it("moves the status forward with the stages and never back", () => {
    const installed = reduce(sampleState(), stages({ install: "done" }));
    expect(cam1(installed)).toMatchObject({ commissioningStatus: "installed", commissioning: { install: "done", updatedAt: at, updatedBy: by } });
    const configured = reduce(installed, stages({ config: "done" }));
    expect(cam1(configured).commissioningStatus).toBe("configured");
    expect(cam1(reduce(configured, stages({ install: "" }))).commissioningStatus).toBe("configured");
  });

  it("sets issue on a failed check, which a later pass leaves", () => {
    const failed = reduce(sampleState(), stages({ verify: "fail" }), stages({ verify: "pass" }));
    expect(cam1(failed)).toMatchObject({ commissioningStatus: "issue", commissioning: { verify: "pass" } });
  });

  it("marks a device commissioned, keeping stages that do not apply", () => {
    const next = reduce(sampleState(), stages({ power: "na" }), { type: "COMMISSION_DEVICE", id: "cam1", at, by });
    expect(cam1(next)).toMatchObject({ commissioningStatus: "passed", commissioning: { install: "done", power: "na", config: "done", verify: "pass" } });
  });

  it("stores field data of the installed instance only under its own keys", () => {
    const next = reduce(sampleState(), { type: "SET_DEVICE_FIELD_DATA", id: "cam1", patch: { serialNumber: "SN-1", firmwareVersion: 3, hostname: "x" }, at, by });
    expect(cam1(next).fieldData).toEqual({ serialNumber: "SN-1", firmwareVersion: "", updatedAt: at, updatedBy: by });
  });
});

describe("cable tests and verification", () => {
  const record = (fields: AnyRecord) => ({ id: "test-1", result: "pass", method: "otdr", measurements: [{ label: " Perdita ", value: 0.4, unit: "dB" }, { label: " ", value: "" }], ...fields });

  it("stores a test record, normalised, and follows it with the test stage", () => {
    const next = reduce(sampleState(), { type: "ADD_CABLE_TEST", id: "c2", record: record({ target: "branch-1", result: "fail" }), at, by });
    const c2 = next.connections.find((entry) => entry.id === "c2")!;
    expect(c2.testRecords).toEqual([
      { id: "test-1", target: "branch-1", result: "fail", method: "other", methodLabel: "", measurements: [{ label: "Perdita", value: "0.4", unit: "dB" }], note: "", testedAt: at, testedBy: by },
    ]);
    expect(c2.testStatus).toBe("fail");
  });

  it("verifies a cable only with a PASS test and no critical issue open on it", () => {
    const tested = reduce(sampleState(), { type: "ADD_CABLE_TEST", id: "c1", record: record({}), at, by });
    const verified = reduce(tested, { type: "VERIFY_CABLE", id: "c1", at, by });
    expect(verified.connections[0]).toMatchObject({ verifyStatus: "verificato", verifiedAt: at, verifiedBy: by });
    const blocked = reduce(tested, addIssue("issue-a", { priority: "critical", links: [{ type: "connection", id: "c1" }] }));
    expect(reduce(blocked, { type: "VERIFY_CABLE", id: "c1", at, by })).toBe(blocked);
  });

  it("the API answers the blockers and dispatches nothing", () => {
    const { store } = testStore();
    const api = createProjectApi(store, { environment: testEnvironment() });
    const issueId = api.addIssue({ title: "Cavo schiacciato", priority: "critical", links: [{ type: "connection", id: "c1" }] }, by);
    const number = store.getState().issues[0]!.number;
    const before = store.getState();
    expect(api.verifyCable("c1", by)).toEqual({
      ok: false,
      blockers: [
        { code: "test-missing", message: "Nessun test PASS registrato" },
        { code: "blocking-issue", message: `Issue bloccante #${String(number)} aperta`, ref: { type: "issue", id: issueId } },
      ],
    });
    expect(store.getState()).toBe(before);
    api.addCableTest("c3", { result: "fail" }, by);
    expect(api.commissionDevice("k1", by)).toMatchObject({ ok: false, blockers: [{ code: "cable-fail", message: "Cavo C3 con test FAIL" }] });
  });
});

describe("issues and attachments", () => {
  it("numbers issues after the highest number there is", () => {
    const three = reduce(sampleState(), addIssue("issue-1"), addIssue("issue-2"), addIssue("issue-3"));
    expect(three.issues.map((issue) => issue.number)).toEqual([1, 2, 3]);
    const withoutThird = reduce(three, { type: "REMOVE_ISSUE", id: "issue-3" }, addIssue("issue-4"));
    expect(withoutThird.issues.at(-1)!.number).toBe(3);
    const withoutSecond = reduce(three, { type: "REMOVE_ISSUE", id: "issue-2" }, addIssue("issue-4"));
    expect(withoutSecond.issues.at(-1)!.number).toBe(4);
  });

  it("creates an issue with its defaults, and a resolved one with its resolution time", () => {
    const next = reduce(
      sampleState(),
      addIssue("issue-1", { status: "weird", priority: "urgent", assignee: " Team A ", links: [{ type: "device", id: "cam1" }, { type: "device", id: "cam1" }, { type: "vlan", id: "v" }] }),
      addIssue("issue-2", { status: "resolved" }),
    );
    expect(next.issues[0]).toEqual({
      id: "issue-1",
      number: 1,
      title: "Issue issue-1",
      description: "",
      status: "open",
      priority: "normal",
      assignee: "Team A",
      links: [{ type: "device", id: "cam1" }],
      createdAt: at,
      createdBy: by,
      updatedAt: at,
      resolvedAt: null,
      comments: [],
      history: [{ at, by, kind: "created" }],
    });
    expect(next.issues[1]!.resolvedAt).toBe(at);
  });

  it("records the history of tracked fields and the resolution boundary", () => {
    const later = "2025-03-02T10:00:00.000Z";
    const created = reduce(sampleState(), addIssue("issue-1"));
    const resolved = reduce(created, { type: "UPDATE_ISSUE", id: "issue-1", patch: { status: "resolved", description: "fatto", title: "  " }, at: later, by });
    expect(resolved.issues[0]).toMatchObject({ status: "resolved", description: "fatto", title: "Issue issue-1", resolvedAt: later, updatedAt: later });
    expect((resolved.issues[0]!.history as unknown[]).at(-1)).toEqual({ at: later, by, kind: "status", from: "open", to: "resolved" });
    const reopened = reduce(resolved, { type: "UPDATE_ISSUE", id: "issue-1", patch: { status: "blocked" }, at: later, by });
    expect(reopened.issues[0]!.resolvedAt).toBeNull();
  });

  it("removes an issue with its attachments", () => {
    const attach = (id: string, parent: AnyRecord): ProjectAction => ({ type: "ADD_ATTACHMENT", attachment: { id, blobId: `blob-${id}`, parent, name: "  " }, at, by });
    const next = reduce(sampleState(), addIssue("issue-1"), attach("att-1", { type: "issue", id: "issue-1" }), attach("att-2", { type: "device", id: "cam1" }));
    expect(next.attachments[0]).toMatchObject({ name: "allegato", mimeType: "application/octet-stream", size: null, caption: "", createdBy: by });
    expect(reduce(next, { type: "REMOVE_ISSUE", id: "issue-1" }).attachments.map((entry) => entry.id)).toEqual(["att-2"]);
  });

  describe("refusals and changes of nothing answer the same state", () => {
    const state = reduce(sampleState(), addIssue("issue-1"), stages({ install: "done" }), {
      type: "ADD_ATTACHMENT",
      attachment: { id: "att-1", blobId: "blob-1", parent: { type: "device", id: "cam1" }, caption: "Foto" },
      at,
      by,
    });
    it.each<[string, ProjectAction]>([
      ["stages with no allowed value", stages({ install: "maybe", colour: "red" })],
      ["stages as they are", stages({ install: "done" })],
      ["stages of a missing device", { type: "SET_DEVICE_COMMISSIONING", id: "nope", patch: { install: "done" }, at, by }],
      ["commissioning a device whose check failed", { type: "COMMISSION_DEVICE", id: "cam2", at, by }],
      ["field data without its keys", { type: "SET_DEVICE_FIELD_DATA", id: "cam1", patch: { colour: "red" }, at, by }],
      ["a test aimed at an unknown branch", { type: "ADD_CABLE_TEST", id: "c2", record: { id: "test-9", result: "pass", target: "branch-404" }, at, by }],
      ["a test with an unknown result", { type: "ADD_CABLE_TEST", id: "c1", record: { id: "test-9", result: "maybe" }, at, by }],
      ["verifying an untested cable", { type: "VERIFY_CABLE", id: "c1", at, by }],
      ["an issue without title", addIssue("issue-2", { title: "  " })],
      ["an issue whose id is taken", addIssue("issue-1")],
      ["an issue update that changes nothing", { type: "UPDATE_ISSUE", id: "issue-1", patch: { status: "open", title: "Issue issue-1" }, at, by }],
      ["an empty comment", { type: "ADD_ISSUE_COMMENT", id: "issue-1", comment: { id: "cmt-1", text: "  " }, at, by }],
      ["an attachment of a cable", { type: "ADD_ATTACHMENT", attachment: { id: "att-2", blobId: "b", parent: { type: "connection", id: "c1" } }, at, by }],
      ["an attachment without file", { type: "ADD_ATTACHMENT", attachment: { id: "att-2", parent: { type: "device", id: "cam1" } }, at, by }],
      ["an attachment update to the same caption", { type: "UPDATE_ATTACHMENT", id: "att-1", patch: { caption: "Foto", name: " " } }],
      ["removing a missing issue", { type: "REMOVE_ISSUE", id: "issue-404" }],
    ])("%s", (_name, action) => {
      const blocked = action.type === "COMMISSION_DEVICE" ? reduce(state, { type: "SET_DEVICE_COMMISSIONING", id: "cam2", patch: { verify: "fail" }, at, by }) : state;
      expect(projectReducer(blocked, action, env)).toBe(blocked);
    });
  });
});
