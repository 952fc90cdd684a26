// Organisation templates, the organisation's product codes and the library carry-over, with the
// page's own modules against the stand-in.
import { randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import { LOCAL_ACTOR } from "../../../../src/audit/actor";
import { backendClient, currentAccessToken } from "../../../../src/cloud/backendClient";
import { createOrganizationTemplate, loadOrganizationTemplate } from "../../../../src/cloud/organizationStandards";
import { addOrganizationMemberByEmail, createOrganization } from "../../../../src/cloud/organizations";
import { BUILTIN_DEVICE_TYPES } from "../../../../src/library/builtinDeviceTypes";
import { applyCarryOver, pageCarryOverServices, planCarryOver } from "../../../../src/librarySync/carryOver";
import { createImageCache } from "../../../../src/librarySync/imageCache";
import { createLibraryImageStore, getLibraryImageStore } from "../../../../src/librarySync/libraryImageStore";
import { loadOrganizationCodeIndex } from "../../../../src/librarySync/organizationCodes";
import { emptyProjectBundle } from "../../../../src/model/bundle";
import { setLocalDataOwner } from "../../../../src/storage/localDataOwner";
import { allSections, buildProjectTemplate, instantiateTemplate } from "../../../../src/utils/projectTemplate";
import { server } from "../harness";
import { pngBytes } from "../testImages";
import { signInOnPage, signUpOnPage, type PageUser } from "./pageHarness";

let admin: PageUser;
let member: PageUser;
let organizationId: string;

async function insertEntries(scope: string, rows: { kind: string; id: string; data: Record<string, unknown> }[], createdBy: string) {
  for (let at = 0; at < rows.length; at += 1_000) {
    const { error } = await backendClient()
      .from("device_library_entries")
      .insert(rows.slice(at, at + 1_000).map((row) => ({ scope_key: scope, entry_kind: row.kind, entry_id: row.id, data: row.data, created_by: createdBy })));
    if (error) throw new Error(error.message);
  }
}

beforeAll(async () => {
  member = await signUpOnPage("page-tpl-member");
  admin = await signUpOnPage("page-tpl-admin");
  organizationId = (await createOrganization(`Brovilane ${randomUUID().slice(0, 6)}`)).id;
  await addOrganizationMemberByEmail(organizationId, member.email, "member");
});

describe("organisation templates", () => {
  it("an administrator's template is read and instantiated by a member, with the server's id", async () => {
    await signInOnPage(admin);
    const document = { ...emptyProjectBundle(), zones: [{ id: "zone-1", name: "Sala" }], titleBlock: { drawnBy: "Studio", client: "Rossi" } };
    const template = buildProjectTemplate(document, "tpl-local", "Base", "Per tutti", allSections(), "Villa");
    const saved = await createOrganizationTemplate(organizationId, { ...template });

    await signInOnPage(member);
    const loaded = await loadOrganizationTemplate(saved.id);
    expect(loaded).toMatchObject({ id: saved.id, name: "Base", content: { zones: [{ id: "zone-1", name: "Sala" }] } });
    const created = instantiateTemplate(loaded, "Nuovo", new Date(), LOCAL_ACTOR);
    expect(created.zones).toEqual([{ id: "zone-1", name: "Sala" }]);
    expect(created.titleBlock).toMatchObject({ drawnBy: "Studio", client: "", projectName: "Nuovo" });
    expect(created.auditEvents[0]).toMatchObject({ meta: { templateId: saved.id, templateVersion: 1 } });
    await expect(loadOrganizationTemplate(randomUUID())).rejects.toThrow("Modello non trovato o non più accessibile.");
  });
});

describe("the organisation's product codes", () => {
  it("reads 2,100 entries in pages through the whole-data fallback, without the code-less ones", async () => {
    await signInOnPage(admin);
    const scope = `org:${organizationId}`;
    const rows = Array.from({ length: 2_100 }, (_, index) => ({ kind: "custom_device", id: `code-${index}`, data: { name: `Tipo ${index}`, partNumber: `PN-${index}` } }));
    rows.push({ kind: "custom_device", id: "no-code", data: { name: "Senza codice", partNumber: "" } });
    await insertEntries(scope, rows, admin.id);
    const index = await loadOrganizationCodeIndex(organizationId);
    expect(index.size).toBe(2_100);
    expect(index.get("pn-2099")).toEqual({ typeId: "code-2099", name: "Tipo 2099" });
  });
});

describe("the library carry-over", () => {
  it("inserts, counts an existing entry as done, reports a stale merge, and copies a photo a member can read", async () => {
    await signInOnPage(admin);
    setLocalDataOwner(admin.id);
    const source = `acct:${admin.id}`;
    const destination = `org:${organizationId}`;
    const builtin = BUILTIN_DEVICE_TYPES[0]!.id;
    const photo = await getLibraryImageStore().upload(source, new Blob([new Uint8Array(pngBytes(80, 60))]));
    await insertEntries(
      source,
      [
        { kind: "custom_device", id: "carry-new", data: { id: "carry-new", name: "Nuovo", images: { front: { assetId: photo.assetId } } } },
        { kind: "custom_device", id: "carry-taken", data: { id: "carry-taken", name: "Mio" } },
        { kind: "device_type_override", id: builtin, data: { partNumber: "MINE", wattsMax: 7 } },
      ],
      admin.id,
    );
    await insertEntries(destination, [{ kind: "device_type_override", id: builtin, data: { color: "#101010" } }], admin.id);
    const services = pageCarryOverServices();
    const plan = await planCarryOver(services, source, destination, ["carry-new", "carry-taken", builtin]);
    expect(plan.customTypes.map((entry) => entry.id)).toEqual(["carry-new", "carry-taken"]);
    expect(plan.overrideMerges).toMatchObject([{ id: builtin, data: { color: "#101010", wattsMax: 7 } }]);

    // Meanwhile another client writes one of the types and changes the override.
    await insertEntries(destination, [{ kind: "custom_device", id: "carry-taken", data: { id: "carry-taken", name: "Loro" } }], admin.id);
    const { error } = await backendClient()
      .from("device_library_entries")
      .update({ data: { color: "#202020" }, updated_at: new Date(Date.now() + 1_000).toISOString() })
      .eq("scope_key", destination)
      .eq("entry_kind", "device_type_override")
      .eq("entry_id", builtin);
    expect(error).toBeNull();

    const result = await applyCarryOver(services, destination, plan);
    expect(result.written.sort()).toEqual(["carry-new", "carry-taken"]);
    expect(result.failures).toEqual([{ id: builtin, message: "la libreria di destinazione è cambiata nel frattempo" }]);
    expect(result.droppedImages).toBe(0);
    const { data: carried } = await backendClient()
      .from("device_library_entries")
      .select("entry_id, data")
      .eq("scope_key", destination)
      .eq("entry_kind", "custom_device")
      .in("entry_id", ["carry-new", "carry-taken"]);
    const byId = new Map((carried ?? []).map((row: { entry_id: string; data: Record<string, unknown> }) => [row.entry_id, row.data]));
    expect(byId.get("carry-taken")).toMatchObject({ name: "Loro" });
    const copied = (byId.get("carry-new") as { images: { front: { assetId: string } } }).images.front.assetId;
    expect(copied).not.toBe(photo.assetId);

    await signInOnPage(member);
    setLocalDataOwner(member.id);
    const memberImages = createLibraryImageStore({
      endpoint: () => server.fileUrl,
      accessToken: currentAccessToken,
      fetch: (url, init) => fetch(url, init),
      cache: createImageCache({ indexedDB: null }),
      owner: () => member.id,
      holdsScope: () => true,
      createObjectURL: () => "blob:x",
      revokeObjectURL: () => {},
    });
    const blob = await memberImages.getBlob(destination, copied);
    expect(blob?.size ?? 0).toBeGreaterThan(0);
    setLocalDataOwner(null);
  });
});
