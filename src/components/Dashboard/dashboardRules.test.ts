import { describe, expect, it, vi } from "vitest";
import type { ProjectMeta } from "../../storage/projectStore";
import {
  alignRoles,
  allowedSection,
  cloudRowsWithoutLocalCopy,
  cloudStatus,
  initialMenuCollapsed,
  isLinkedFor,
  keepsLocalRecoveryCopy,
  newerCloudVersion,
  orderWithFavorites,
  roleChanges,
  storedMenuCollapsed,
  type CloudRow,
} from "./dashboardRules";

const meta = (fields: Partial<ProjectMeta> = {}): ProjectMeta => ({ id: "p1", name: "Villa", createdAt: 1, updatedAt: 100, ownerUserId: "u1", ...fields });
const linked = (fields: Partial<ProjectMeta> = {}) =>
  meta({ cloudProjectId: "c1", cloudLinkedUserId: "u1", cloudOwnerId: "u1", cloudRevision: 3, cloudSavedAt: 200, cloudDirty: false, cloudAccessRole: "editor", ...fields });
const row = (fields: Partial<CloudRow> = {}): CloudRow => ({
  id: "c1",
  name: "Villa",
  updatedAt: "2026-01-01T00:00:00Z",
  ownerId: "u2",
  organizationId: null,
  organizationName: null,
  clientId: null,
  clientName: null,
  accessRole: "editor",
  cloudRevision: 3,
  canDelete: false,
  ...fields,
});
const byId = (...rows: CloudRow[]) => new Map(rows.map((entry) => [entry.id, entry]));

describe("sections", () => {
  const BROWSER = { desktop: false, store: false };
  const DESKTOP = { desktop: true, store: false };
  const STORE = { desktop: true, store: true };
  it.each([
    ["updates", BROWSER, "projects"],
    ["updates", DESKTOP, "updates"],
    ["updates", STORE, "projects"],
    ["preferences", BROWSER, "preferences"],
    ["preferences", DESKTOP, "preferences"],
    ["preferences", STORE, "preferences"],
    ["clients", BROWSER, "clients"],
    ["settings", DESKTOP, "projects"],
    ["", BROWSER, "projects"],
  ] as const)("%s in %o shows %s", (asked, build, shown) => {
    expect(allowedSection(asked, build)).toBe(shown);
  });
});

describe("the menu's collapse flag", () => {
  it.each([
    ["kept collapsed on a wide screen", "1", false, true],
    ["expanded as stored", "0", false, false],
    ["expanded when nothing is stored", null, false, false],
    ["collapsed on a narrow screen whatever is stored", "0", true, true],
  ] as const)("%s", (_, stored, narrow, collapsed) => {
    expect(initialMenuCollapsed(stored, narrow)).toBe(collapsed);
  });

  it("stores a toggle only on a wide screen", () => {
    expect(storedMenuCollapsed(true, false)).toBe("1");
    expect(storedMenuCollapsed(false, false)).toBe("0");
    expect(storedMenuCollapsed(false, true)).toBeNull();
  });
});

describe("links and roles", () => {
  const withoutLinker = (fields: Partial<ProjectMeta>) => {
    const { cloudLinkedUserId: _dropped, ...rest } = linked(fields);
    return rest;
  };
  it.each([
    ["linked by this user", linked(), true],
    ["linked by another account on this device", linked({ cloudLinkedUserId: "u9" }), false],
    ["an older entry without linker, owned in the cloud by the user", withoutLinker({}), true],
    ["an older entry without linker, owned by someone else", withoutLinker({ cloudOwnerId: "u2" }), false],
    ["no cloud id", meta(), false],
  ])("%s", (_, entry, expected) => {
    expect(isLinkedFor(entry, "u1")).toBe(expected);
  });

  it("writes only changed roles, reloads once and skips a failed write", async () => {
    const metas = [
      linked({ id: "a", cloudProjectId: "c1", cloudAccessRole: "editor" }),
      linked({ id: "b", cloudProjectId: "c2", cloudAccessRole: "editor" }),
      linked({ id: "c", cloudProjectId: "c3", cloudAccessRole: "editor" }),
      linked({ id: "d", cloudProjectId: "c4", cloudLinkedUserId: "u9", cloudAccessRole: "editor" }),
    ];
    const cloud = byId(row({ id: "c1", accessRole: "editor" }), row({ id: "c2", accessRole: "viewer" }), row({ id: "c3", accessRole: "org-admin" }), row({ id: "c4", accessRole: "viewer" }));
    const changes = roleChanges(metas, cloud, "u1");
    expect(changes).toEqual([
      { projectId: "b", role: "viewer" },
      { projectId: "c", role: "org-admin" },
    ]);
    const write = vi.fn(async (id: string) => {
      if (id === "b") throw new Error("refused");
    });
    await expect(alignRoles(changes, write)).resolves.toBe(true);
    expect(write).toHaveBeenCalledTimes(2);
    await expect(alignRoles(changes.slice(0, 1), write)).resolves.toBe(false);
  });
});

describe("opening a linked copy", () => {
  it.each([
    ["a newer cloud revision asks", byId(row({ cloudRevision: 4 })), true],
    ["the same revision opens", byId(row()), false],
    ["the cloud list still loading opens at once", null, false],
    ["a copy missing from the cloud list opens", byId(row({ id: "c9", cloudRevision: 9 })), false],
  ])("%s", (_, cloud, asks) => {
    expect(newerCloudVersion(linked(), cloud, "u1") !== null).toBe(asks);
  });

  it.each([
    ["a revision the cloud lacks", linked(), { revisions: [{ id: "r1" }, { id: "r2" }] }, true],
    ["an audit event the cloud lacks", linked(), { auditEvents: [{ id: "e2" }] }, true],
    ["unsent changes marked", linked({ cloudDirty: true }), {}, true],
    ["an older entry edited after its last cloud save", linked({ cloudDirty: undefined, updatedAt: 300, cloudSavedAt: 200 }), {}, true],
    ["nothing the cloud lacks", linked(), { revisions: [{ id: "r1" }], auditEvents: [{ id: "e1" }] }, false],
  ])("keeps a recovery copy for %s", (_, entry, local, keeps) => {
    const value = { ...entry };
    if (value.cloudDirty === undefined) delete value.cloudDirty;
    const cloud = { revisions: [{ id: "r1" }], auditEvents: [{ id: "e1" }] };
    expect(keepsLocalRecoveryCopy(value, local, cloud)).toBe(keeps);
  });
});

describe("the cloud status of a local row", () => {
  const input = { userId: "u1", cloudById: byId(row()), busy: false, error: false };
  it.each([
    ["an error first", linked(), { error: true, busy: true }, "error"],
    ["busy", linked(), { busy: true }, "saving"],
    ["another account's link", linked({ cloudLinkedUserId: "u9" }), {}, "local-only"],
    ["never uploaded", meta(), { cloudById: null }, "local-only"],
    ["the cloud list not loaded", linked(), { cloudById: null }, null],
    ["gone from the cloud list", linked({ cloudProjectId: "c9" }), {}, "cloud-missing"],
    ["a viewer's copy", linked({ cloudAccessRole: "viewer", cloudDirty: true }), {}, "read-only"],
    ["a viewer's copy behind the cloud", linked({ cloudAccessRole: "viewer" }), { cloudById: byId(row({ cloudRevision: 5 })) }, "cloud-newer"],
    ["unsent changes", linked({ cloudDirty: true }), { cloudById: byId(row({ cloudRevision: 5 })) }, "local-dirty"],
    ["an older entry edited after its save", linked({ cloudDirty: undefined, updatedAt: 300 }), {}, "local-dirty"],
    ["behind the cloud", linked(), { cloudById: byId(row({ cloudRevision: 5 })) }, "cloud-newer"],
    ["in step", linked(), {}, "synced"],
  ] as const)("%s", (_, entry, extra, status) => {
    const value: ProjectMeta = { ...entry };
    if (value.cloudDirty === undefined) delete value.cloudDirty;
    expect(cloudStatus(value, { ...input, ...extra })).toBe(status);
  });
});

describe("the lists", () => {
  it("puts favourites first, each group in the given order", () => {
    const rows = ["a", "b", "c", "d"].map((id) => ({ id }));
    expect(orderWithFavorites(rows, ["d", "b", "gone"]).map((entry) => entry.id)).toEqual(["b", "d", "a", "c"]);
  });

  it("hides cloud rows that have a local copy linked for the user only", () => {
    const rows = [row({ id: "c1" }), row({ id: "c2" }), row({ id: "c3" })];
    const metas = [linked({ cloudProjectId: "c1" }), linked({ id: "p2", cloudProjectId: "c2", cloudLinkedUserId: "u9" })];
    expect(cloudRowsWithoutLocalCopy(rows, metas, "u1").map((entry) => entry.id)).toEqual(["c2", "c3"]);
  });
});
