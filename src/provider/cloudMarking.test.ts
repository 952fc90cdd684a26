import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { sampleBundle, sampleState, testEnvironment } from "../project/project.fixture";
import { installStoreSeams, type EntityRef } from "../stores/seams";
import { cloudMarksBetween } from "./cloudMarking";
import { createProjectSession } from "./projectSession";
import { installSyncSeams } from "./syncSeams";

describe("cloudMarksBetween", () => {
  it("marks new and replaced records dirty and vanished ids deleted, by identity", () => {
    const before = sampleState();
    const [sw, cam1, ...others] = before.devices;
    const after = {
      ...before,
      // cam1 replaced by an equal copy still counts: identity is what tells a change.
      devices: [sw!, { ...cam1! }, ...others.slice(1), { ...cam1!, id: "cam9" }],
      issues: [{ id: "issue-1" }],
    };
    expect(cloudMarksBetween(before, after)).toEqual({
      dirty: [
        { type: "device", id: "cam1" },
        { type: "device", id: "cam9" },
        { type: "issue", id: "issue-1" },
      ],
      deleted: [{ type: "device", id: "cam2" }],
      metaDirty: false,
    });
  });

  it.each([
    ["titleBlock", { titleBlock: { ...sampleState().titleBlock, client: "ACME" } }, true],
    ["lifecycle", { lifecycle: { state: "installation", since: null, by: null, note: null } }, true],
    ["tricicloBlockSize", { tricicloBlockSize: 20 }, true],
    ["cableCodeTemplate", { cableCodeTemplate: { parts: [] } }, false],
    ["an interface field", { editMode: true }, false],
  ])("marks the project meta for a change of %s: %s", (_name, patch, metaDirty) => {
    const before = sampleState();
    expect(cloudMarksBetween(before, { ...before, ...patch } as typeof before)).toEqual({ dirty: [], deleted: [], metaDirty });
  });
});

describe("cloud marking in the provider's session", () => {
  let dirty: string[];
  let deleted: string[];
  let meta: number;
  let categories: string[];
  let restore: (() => void)[];
  const key = (ref: EntityRef) => `${ref.type}:${ref.id}`;

  beforeEach(() => {
    dirty = [];
    deleted = [];
    meta = 0;
    categories = [];
    restore = [
      installStoreSeams({ markEntityDirty: (ref) => dirty.push(key(ref)), markEntityDeleted: (ref) => deleted.push(key(ref)) }),
      installSyncSeams({ markProjectMetaDirty: () => (meta += 1), addChangeCategory: (category) => categories.push(category) }),
    ];
  });

  afterEach(() => {
    for (const undo of restore.reverse()) undo();
  });

  const session = () => createProjectSession({ initialProject: sampleBundle(), environment: testEnvironment(), actor: () => ({ kind: "user", id: "u-1", name: "Ada" }) });

  it("marks what each dispatched change touched, with its categories, before dispatch returns", () => {
    const { store, api } = session();
    api.renameDevice("cam1", "Camera ingresso");
    expect(dirty).toEqual(["device:cam1", expect.stringMatching(/^audit_event:evt-/)]);
    expect(categories).toEqual(["devices"]);
    api.removeConnection("c1");
    expect(deleted).toEqual(["connection:c1"]);
    api.setTitleBlock({ client: "ACME" });
    expect(meta).toBe(1);
    // Interface state is not the document.
    dirty = [];
    api.select({ kind: "device", id: "cam1" });
    expect(dirty).toEqual([]);
    expect(store.getState().selection).toEqual({ kind: "device", id: "cam1" });
  });

  it("marks nothing for a loaded project, then marks again from the loaded values", () => {
    const { api } = session();
    api.loadProject({ ...sampleBundle(), devices: [{ ...sampleBundle().devices[0]!, label: "Nuovo" }], issues: [{ id: "issue-7" }] });
    expect([dirty, deleted, meta]).toEqual([[], [], 0]);
    api.renameDevice("sw", "Core");
    expect(dirty.filter((entry) => !entry.startsWith("audit_event:"))).toEqual(["device:sw"]);
    expect(deleted).toEqual([]);
  });
});
