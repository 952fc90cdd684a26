// Change proposals through the page's own module and the real client, one account per role: what
// the stand-in stores, lists and refuses.
import { beforeAll, describe, expect, it } from "vitest";
import { backendClient, callProcedure } from "../../../../src/cloud/backendClient";
import { createCloudProject } from "../../../../src/cloud/cloudProjects";
import { listProposals, proposeChange, resolveProposal } from "../../../../src/cloud/changeProposals";
import { emptyProjectBundle } from "../../../../src/model/bundle";
import { failure, signInOnPage, signUpOnPage, type PageUser } from "./pageHarness";

let owner: PageUser;
let editor: PageUser;
let viewer: PageUser;
let technician: PageUser;
let projectId: string;

const proposal = (summary: string, note: string | null = null) => ({
  projectId,
  category: "commissioning",
  targetId: "c1",
  summary,
  changes: { installStatus: { from: "", to: "posato" } },
  note,
});

beforeAll(async () => {
  editor = await signUpOnPage("prop-editor");
  viewer = await signUpOnPage("prop-viewer");
  technician = await signUpOnPage("prop-technician");
  owner = await signUpOnPage("prop-owner");
  const organization = await callProcedure("create_organization", { p_name: "Studio Proposte" });
  const organizationId = (organization.data as { id: string }[])[0]!.id;
  for (const member of [editor, viewer, technician]) {
    expect((await backendClient().from("organization_members").insert({ organization_id: organizationId, user_id: member.id, role: "member" })).error).toBeNull();
  }
  projectId = (await createCloudProject("Proposte", emptyProjectBundle(), organizationId)).id;
  for (const [member, role] of [[editor, "editor"], [viewer, "viewer"], [technician, "technician"]] as const) {
    expect((await backendClient().from("project_members").insert({ project_id: projectId, user_id: member.id, role })).error).toBeNull();
  }
});

describe("change proposals through the page", () => {
  let first = "";
  let second = "";

  it("stores a technician's proposal in their name, an empty note as none", async () => {
    await signInOnPage(technician);
    first = (await proposeChange(proposal("Cavo C1: prima", "  "))).id;
    second = (await proposeChange(proposal("Cavo C1: seconda", "in cantiere"))).id;
    const listed = await listProposals(projectId);
    expect(listed.find((entry) => entry.id === first)).toMatchObject({ proposedBy: technician.id, status: "pending", note: null, resolvedAt: null });
    expect(listed.find((entry) => entry.id === second)).toMatchObject({ note: "in cantiere", category: "commissioning", targetId: "c1" });
  });

  it("lists newest first for the editor, who resolves once; a second resolve is not found", async () => {
    await signInOnPage(editor);
    const listed = await listProposals(projectId);
    expect(listed.map((entry) => entry.id)).toEqual([second, first]);
    expect(listed[0]!.createdAt >= listed[1]!.createdAt).toBe(true);
    const resolved = await resolveProposal(first, "approved");
    expect(resolved).toMatchObject({ id: first, status: "approved", resolvedBy: editor.id, resolutionNote: null });
    expect(resolved.resolvedAt).not.toBeNull();
    expect(await failure(resolveProposal(first, "rejected"))).toMatchObject({ kind: "not_found" });
    expect((await listProposals(projectId)).find((entry) => entry.id === first)?.status).toBe("approved");
  });

  it("refuses an editor's proposal and finds nothing for a viewer's resolve", async () => {
    await signInOnPage(editor);
    expect(await failure(proposeChange(proposal("Cavo C1: dall'editor")))).toMatchObject({ kind: "rls" });
    await signInOnPage(viewer);
    expect((await listProposals(projectId)).length).toBe(2);
    expect(await failure(resolveProposal(second, "rejected"))).toMatchObject({ kind: "not_found" });
    await signInOnPage(owner);
    expect((await listProposals(projectId)).find((entry) => entry.id === second)?.status).toBe("pending");
  });
});
