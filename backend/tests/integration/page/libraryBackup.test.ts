// The library backup's photo restore against a stand-in with an upload limit of two per window:
// three photos restore two and say one remains; once the window has passed, the same file attaches
// the third to the entry the first import wrote.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { photoOutcomeMessage, planBackupImport, restoreBackupPhotos, writeBackupImport, type BackupLibrary } from "../../../../src/library/libraryBackup";
import { LIBRARY_STORAGE_KEYS } from "../../../../src/library/libraryStore";
import { createImageCache } from "../../../../src/librarySync/imageCache";
import { accountPrefix, memoryStorage } from "../../../../src/librarySync/libraryData";
import { createLibraryImageStore } from "../../../../src/librarySync/libraryImageStore";
import { createLibrarySyncStore } from "../../../../src/librarySync/librarySyncStore";
import { createLibraryTransport } from "../../../../src/librarySync/libraryTransport";
import { client, newUser, PASSWORD, startServer, type OwnServer, type User } from "../harness";
import { pngBytes } from "../testImages";

const WINDOW_SECONDS = 3;
let limited: OwnServer;
let user: User;

beforeAll(async () => {
  limited = await startServer({ libraryImageUploadsPerWindow: 2, libraryImageUploadWindowSeconds: WINDOW_SECONDS });
  user = await newUser("library-backup-limit", limited);
});
afterAll(async () => {
  await limited?.stop();
});

describe("restoring a backup's photos under the upload limit", () => {
  it("restores two of three, then attaches the third once the window has passed", async () => {
    const backend = client(limited);
    expect((await backend.auth.signInWithPassword({ email: user.email, password: PASSWORD })).error).toBeNull();
    const scope = `acct:${user.id}`;
    const store = createLibrarySyncStore({ storage: memoryStorage(), prefix: accountPrefix(user.id), accountId: user.id, loadTransport: () => Promise.resolve(createLibraryTransport(backend)) });
    store.setScope(scope);
    const images = createLibraryImageStore({
      endpoint: () => limited.fileUrl,
      accessToken: async () => (await backend.auth.getSession()).data.session?.access_token ?? null,
      fetch: (url, init) => fetch(url, init),
      cache: createImageCache({ indexedDB: null }),
      owner: () => user.id,
      holdsScope: (held) => held === scope,
      createObjectURL: () => "blob:x",
      revokeObjectURL: () => {},
    });
    const library: BackupLibrary = {
      list: (kind) => store.list(kind),
      get: (kind, id) => store.get(kind, id),
      scope: () => store.getScope(),
      owner: () => user.id,
      isKnownDeleted: (kind, id, data, at) => store.isKnownDeleted(kind, id, data, at),
      putMany: (items) => store.putMany(items),
    };
    const asset = (n: number) => `00000000-0000-4000-8000-00000000000${n}`;
    const data = (seed: number) => Buffer.from(pngBytes(70 + seed, 64)).toString("base64");
    const backup = {
      localStorage: {
        [LIBRARY_STORAGE_KEYS.custom_device]: JSON.stringify([
          { id: "custom-one", name: "One", ports: [], images: { front: { assetId: asset(1) } } },
          { id: "custom-two", name: "Two", ports: [], images: { front: { assetId: asset(2) }, rear: { assetId: asset(3), mapAspect: 2, ports: [{ portId: "p", x: 0.5, y: 0.5 }] } } },
        ]),
      },
      images: [1, 2, 3].map((n) => ({ assetId: asset(n), mimeType: "image/png", data: data(n) })),
    };
    const run = async () => {
      const plan = planBackupImport(backup, library);
      const outcome = await restoreBackupPhotos(plan, library, { upload: (at, file) => images.upload(at, file) });
      expect(writeBackupImport(plan, outcome, library)).toBe(true);
      expect((await store.sync()).skipped).toBe(false);
      return outcome;
    };

    const first = await run();
    expect(photoOutcomeMessage(first)).toBe(
      "2 immagini prodotto ripristinate. Limite orario di caricamento raggiunto: 1 immagine non ancora ripristinata. Importa di nuovo lo stesso backup più tardi per completarla.",
    );
    expect(store.get("custom_device", "custom-two")?.images).toEqual({ front: { assetId: first.idMap.get(asset(2)) } });

    await new Promise((done) => setTimeout(done, (WINDOW_SECONDS + 1) * 1000));
    const second = await run();
    expect(photoOutcomeMessage(second)).toBe("1 immagine prodotto ripristinata.");
    const rear = second.idMap.get(asset(3));
    expect(store.get("custom_device", "custom-two")?.images).toEqual({
      front: { assetId: first.idMap.get(asset(2)) },
      rear: { assetId: rear, mapAspect: 2, ports: [{ portId: "p", x: 0.5, y: 0.5 }] },
    });
    const row = await backend.from("device_library_entries").select("data").eq("scope_key", scope).eq("entry_id", "custom-two").single();
    expect((row.data as { data: { images: unknown } }).data.images).toEqual(store.get("custom_device", "custom-two")?.images);
    store.dispose();
  }, 60_000);
});
