// The page's library sync store, transport and image client against the stand-in, as two devices
// of one account: each with its own storage and its own signed-in client.
import { randomUUID } from "node:crypto";
import type { SupabaseClient } from "@supabase/supabase-js";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { createImageCache } from "../../../../src/librarySync/imageCache";
import { uploadLibraryImage, libraryImagesEditor } from "../../../../src/librarySync/imagesEditor";
import { accountPrefix, memoryStorage } from "../../../../src/librarySync/libraryData";
import { createLibraryImageStore } from "../../../../src/librarySync/libraryImageStore";
import { createLibrarySyncStore, type LibrarySyncStore } from "../../../../src/librarySync/librarySyncStore";
import { createLibraryTransport, type LibraryTransport } from "../../../../src/librarySync/libraryTransport";
import { client, newUser, PASSWORD, server, type User } from "../harness";
import { pngBytes } from "../testImages";

let account: User;
let orgScope: string;
const stores: LibrarySyncStore[] = [];

async function signedInClient(user: User): Promise<SupabaseClient> {
  const c = client();
  const { error } = await c.auth.signInWithPassword({ email: user.email, password: PASSWORD });
  expect(error).toBeNull();
  return c;
}

/** One device of the account: its own storage, its own session, the page's store over them. */
async function device(wrap: (transport: LibraryTransport) => LibraryTransport = (t) => t) {
  const backend = await signedInClient(account);
  const transport = wrap(createLibraryTransport(backend));
  const store = createLibrarySyncStore({
    storage: memoryStorage(),
    prefix: accountPrefix(account.id),
    accountId: account.id,
    loadTransport: async () => transport,
  });
  stores.push(store);
  store.setScope(`acct:${account.id}`);
  return { store, backend };
}

async function settled(store: LibrarySyncStore) {
  const result = await store.sync();
  expect(result).toEqual({ skipped: false });
}

beforeAll(async () => {
  account = await newUser("library-devices");
  const org = await account.client.rpc("create_organization", { p_name: "Studio librerie" });
  orgScope = `org:${(org.data as { id: string }[])[0]!.id}`;
});

afterEach(() => {
  stores.splice(0).forEach((store) => store.dispose());
  vi.restoreAllMocks();
});

describe("two devices of one account", () => {
  it("shows a type made on one on the other, and archives a server deletion as remote_deleted", async () => {
    const a = await device();
    const b = await device();
    const type = { id: `custom-${randomUUID()}`, name: "Matrice HDMI 8x8", ports: [{ id: "in1", label: "IN 1", type: "hdmi" }] };
    a.store.put("custom_device", type.id, type);
    await settled(a.store);
    await settled(b.store);
    expect(b.store.get("custom_device", type.id)).toEqual(type);

    // Deleted on A; B, unchanged meanwhile, lets it go into its archive.
    a.store.remove("custom_device", type.id);
    await settled(a.store);
    await settled(b.store);
    expect(b.store.get("custom_device", type.id)).toBeUndefined();
    expect(b.store.getArchive()[0]).toMatchObject({ kind: "custom_device", id: type.id, reason: "remote_deleted", data: type });
  });

  it("makes the same content created again a recreate_vs_deleted conflict, and keeping it lifts the tombstone", async () => {
    const a = await device();
    const b = await device();
    const id = `custom-${randomUUID()}`;
    a.store.put("custom_device", id, { id, name: "Pannello" });
    await settled(a.store);
    await settled(b.store);
    a.store.remove("custom_device", id);
    await settled(a.store);
    await settled(b.store);

    b.store.put("custom_device", id, { id, name: "Pannello" });
    await settled(b.store);
    expect(b.store.status().conflicts).toMatchObject([{ id, type: "recreate_vs_deleted" }]);
    expect(b.store.resolveConflict("custom_device", id, "local")).toBe(true);
    await settled(b.store);
    expect(b.store.status().conflicts).toEqual([]);
    await settled(a.store);
    expect(a.store.get("custom_device", id)).toEqual({ id, name: "Pannello" });
  });

  it("meets two edits with stale, then edit_edit, and loses neither", async () => {
    // A's write lands between B's pull and B's update.
    let a: Awaited<ReturnType<typeof device>> | null = null;
    let aFirst: Promise<void> | null = null;
    const outcomes: string[] = [];
    const b = await device((transport) => ({
      ...transport,
      async updateEntry(...args) {
        if (a && args[3].color === "#00bb00") await (aFirst ??= settled(a.store));
        const outcome = await transport.updateEntry(...args);
        outcomes.push("failure" in outcome ? outcome.failure : "stored");
        return outcome;
      },
    }));
    a = await device();
    const id = `lan-${randomUUID().slice(0, 8)}`;
    a.store.put("port_type_override", id, { color: "#000000" });
    await settled(a.store);
    await settled(b.store);
    a.store.put("port_type_override", id, { color: "#aa0000" });
    b.store.put("port_type_override", id, { color: "#00bb00" });
    await b.store.sync();
    expect(outcomes).toEqual(["stale"]);
    expect(b.store.status().conflicts).toMatchObject([{ id, type: "edit_edit", local: { color: "#00bb00" }, remote: { color: "#aa0000" } }]);

    // Both versions are there to choose from; keeping B's, the cloud takes it and A follows.
    expect(b.store.resolveConflict("port_type_override", id, "local")).toBe(true);
    await settled(b.store);
    await settled(a.store);
    expect(a.store.get("port_type_override", id)).toEqual({ color: "#00bb00" });
  });
});

describe("product photos", () => {
  async function imageClient(backend: SupabaseClient, holds: () => string | null) {
    return createLibraryImageStore({
      endpoint: () => server.fileUrl,
      accessToken: async () => (await backend.auth.getSession()).data.session?.access_token ?? null,
      fetch: (url, init) => fetch(url, init),
      cache: createImageCache({ indexedDB: null }),
      owner: () => account.id,
      holdsScope: (scope) => scope === holds(),
      createObjectURL: () => "blob:x",
      revokeObjectURL: () => {},
    });
  }

  it("drops a reference to another scope's photo and lists it, storing the type without it", async () => {
    const a = await device();
    const images = await imageClient(a.backend, () => orgScope);
    const foreign = await images.upload(orgScope, new Blob([new Uint8Array(pngBytes(80, 60))]));
    expect(foreign).toMatchObject({ widthPx: 80, heightPx: 60 });
    const id = `custom-${randomUUID()}`;
    a.store.put("custom_device", id, { id, name: "Con foto", images: { front: { assetId: foreign.assetId } } });
    await settled(a.store);
    expect(a.store.status().imagesDropped).toMatchObject([{ kind: "custom_device", id }]);
    const b = await device();
    await settled(b.store);
    expect(b.store.get("custom_device", id)).toEqual({ id, name: "Con foto" });
  });

  it("keeps an upload of the library that was switched meanwhile out of the type", async () => {
    const a = await device();
    const images = await imageClient(a.backend, () => a.store.getScope());
    const id = `custom-${randomUUID()}`;
    a.store.put("custom_device", id, { id, name: "Da fotografare" });
    const editor = libraryImagesEditor(
      () => a.store.get("custom_device", id)?.images,
      (next) => a.store.put("custom_device", id, { ...a.store.get("custom_device", id), images: next }),
    );
    const outcome = await uploadLibraryImage(
      "front",
      new Blob([new Uint8Array(pngBytes(64, 64))]),
      { owner: () => account.id, scope: () => a.store.getScope() },
      async (file) => file,
      async (scope, file) => {
        const answer = await images.upload(scope, file);
        a.store.setScope(orgScope);
        return answer;
      },
      editor,
    );
    expect(outcome).toBe("stale");
    a.store.setScope(`acct:${account.id}`);
    expect(a.store.get("custom_device", id)).toEqual({ id, name: "Da fotografare" });
  });
});
