import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createImageCache } from "./imageCache";
import { createLibraryImageStore, KEPT_URLS, LibraryImageError, type LibraryImageDeps } from "./libraryImageStore";

const SCOPE = "acct:00000000-0000-4000-8000-0000000000a1";
const asset = (n: number) => `aaaaaaaa-0000-4000-8000-${String(n).padStart(12, "0")}`;

interface Pending {
  url: string;
  init: RequestInit;
  answer(response: Response): void;
  fail(error: unknown): void;
}

let pending: Pending[];
let owner: string | null;
let held: string | null;
let token: string | null;
let revoked: string[];

function fakeDeps(overrides: Partial<LibraryImageDeps> = {}): LibraryImageDeps {
  let made = 0;
  return {
    endpoint: () => "http://files.test/",
    accessToken: async () => token,
    fetch: (url, init) =>
      new Promise((resolve, reject) => {
        pending.push({ url, init, answer: resolve, fail: reject });
        init.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")));
      }),
    cache: createImageCache({ indexedDB: null }),
    owner: () => owner,
    holdsScope: (scope) => scope === held,
    createObjectURL: () => `blob:${(made += 1)}`,
    revokeObjectURL: (url) => void revoked.push(url),
    ...overrides,
  };
}

const image = (text = "png") => new Response(new Blob([text], { type: "image/png" }), { status: 200 });
const flush = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  pending = [];
  owner = "u1";
  held = SCOPE;
  token = "tok";
  revoked = [];
});

afterEach(() => vi.useRealTimers());

describe("downloads", () => {
  it("asks nothing for an id that is not a lower-case UUID, or a scope not held", async () => {
    const store = createLibraryImageStore(fakeDeps());
    expect(await store.getBlob(SCOPE, "not-a-uuid")).toBeNull();
    expect(await store.getBlob(SCOPE, asset(1).toUpperCase())).toBeNull();
    expect(await store.getBlob("org:00000000-0000-4000-8000-000000000009", asset(1))).toBeNull();
    owner = null;
    expect(await store.getBlob(SCOPE, asset(1))).toBeNull();
    expect(pending).toEqual([]);
  });

  it("shares one download per photo, posts its id with the token, and then answers from the cache", async () => {
    const store = createLibraryImageStore(fakeDeps());
    const first = store.getBlob(SCOPE, asset(1));
    const second = store.getBlob(SCOPE, asset(1));
    await flush();
    expect(pending).toHaveLength(1);
    expect(pending[0]!.url).toBe("http://files.test/library-image-download");
    expect(pending[0]!.init.headers).toMatchObject({ Authorization: "Bearer tok" });
    expect(JSON.parse(pending[0]!.init.body as string)).toEqual({ assetId: asset(1) });
    pending[0]!.answer(image());
    const [a, b] = await Promise.all([first, second]);
    expect(a).toBe(b);
    expect(await a!.text()).toBe("png");
    expect(await store.getBlob(SCOPE, asset(1))).not.toBeNull();
    expect(pending).toHaveLength(1);
  });

  it.each([
    ["a refusal", () => new Response("{}", { status: 404 })],
    ["no answer", null],
  ])("answers null for %s", async (_, answer) => {
    const store = createLibraryImageStore(fakeDeps());
    const got = store.getBlob(SCOPE, asset(1));
    await flush();
    if (answer) pending[0]!.answer(answer());
    else pending[0]!.fail(new TypeError("Failed to fetch"));
    expect(await got).toBeNull();
  });

  it("downloads 4 at a time, first come first served, and gives up after 20 s", async () => {
    vi.useFakeTimers();
    const store = createLibraryImageStore(fakeDeps());
    const blobs = Array.from({ length: 6 }, (_, i) => store.getBlob(SCOPE, asset(i)));
    await vi.advanceTimersByTimeAsync(0);
    expect(pending.map((p) => JSON.parse(p.init.body as string).assetId)).toEqual([0, 1, 2, 3].map(asset));
    pending[1]!.answer(image());
    await vi.advanceTimersByTimeAsync(0);
    expect(pending).toHaveLength(5);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(await blobs[0]).toBeNull();
    expect(await blobs[1]).not.toBeNull();
    expect(pending).toHaveLength(6);
  });

  it("drops what arrives after an unload or a change of library or account", async () => {
    const store = createLibraryImageStore(fakeDeps());
    const unloaded = store.getBlob(SCOPE, asset(1));
    const moved = store.getBlob(SCOPE, asset(2));
    await flush();
    store.unloadAll();
    expect(await unloaded).toBeNull();
    // The unload aborted both; a new request goes out afresh.
    expect(await moved).toBeNull();
    const later = store.getBlob(SCOPE, asset(3));
    await flush();
    held = null;
    pending.at(-1)!.answer(image());
    expect(await later).toBeNull();
  });
});

describe("leases", () => {
  it("decodes 2 at a time, settles once by itself after 8 s, and shares one URL per photo", async () => {
    vi.useFakeTimers();
    const store = createLibraryImageStore(fakeDeps());
    const leases = [store.lease(SCOPE, asset(1)), store.lease(SCOPE, asset(1)), store.lease(SCOPE, asset(2))];
    await vi.advanceTimersByTimeAsync(0);
    expect(pending).toHaveLength(1);
    pending[0]!.answer(image());
    const [a, b] = [await leases[0], await leases[1]];
    expect(a!.url).toBe(b!.url);
    // Both decode slots are held until the images settle: the third waits.
    expect(pending).toHaveLength(1);
    a!.settle();
    a!.settle();
    await vi.advanceTimersByTimeAsync(0);
    expect(pending).toHaveLength(2);
    pending[1]!.answer(image());
    await vi.advanceTimersByTimeAsync(0);
    const c = await leases[2];
    expect(c).not.toBeNull();
    await vi.advanceTimersByTimeAsync(8_000);
    // Settled by themselves: two more leases start at once.
    const more = [store.lease(SCOPE, asset(1)), store.lease(SCOPE, asset(2))];
    await vi.advanceTimersByTimeAsync(0);
    expect(await Promise.all(more)).toEqual([expect.objectContaining({ url: a!.url }), expect.objectContaining({ url: c!.url })]);
  });

  it("keeps at most 64 URLs without a lease, revoking the oldest", async () => {
    const store = createLibraryImageStore(fakeDeps({ fetch: async () => image() }), { maxDecodes: 100 });
    const leases = [];
    for (let i = 0; i < KEPT_URLS + 3; i += 1) leases.push((await store.lease(SCOPE, asset(i)))!);
    expect(revoked).toEqual([]);
    // 67 kept, one without a lease: it goes; the leased ones stay whatever their age.
    leases[1]!.settle();
    expect(revoked).toEqual(["blob:2"]);
    for (const lease of leases) lease.settle();
    expect(revoked).toEqual(["blob:2", "blob:1", "blob:3"]);
    store.unloadAll();
    expect(revoked).toHaveLength(KEPT_URLS + 3);
  });

  it("gives a lease waiting for a slot null when everything is unloaded", async () => {
    const store = createLibraryImageStore(fakeDeps(), { maxDecodes: 1 });
    void store.lease(SCOPE, asset(1));
    const waiting = store.lease(SCOPE, asset(2));
    await flush();
    store.unloadAll();
    expect(await waiting).toBeNull();
  });

  it("turns a photo into a data URI for print", async () => {
    const store = createLibraryImageStore(fakeDeps({ fetch: async () => new Response(new Blob([new Uint8Array([0, 255, 7])], { type: "image/jpeg" })) }));
    expect(await store.getDataUrl(SCOPE, asset(1))).toBe("data:image/jpeg;base64,AP8H");
  });
});

describe("upload and copy", () => {
  const call = async (answer: Response | Error, run: (s: ReturnType<typeof createLibraryImageStore>) => Promise<unknown>) => {
    const store = createLibraryImageStore(fakeDeps({ fetch: async () => (answer instanceof Error ? Promise.reject(answer) : answer) }));
    return run(store).catch((e: unknown) => e);
  };

  it("uploads the prepared bytes into the scope and answers the service's JSON", async () => {
    const seen: { url: string; init: RequestInit }[] = [];
    const store = createLibraryImageStore(fakeDeps({ fetch: async (url, init) => (seen.push({ url, init }), Response.json({ assetId: asset(9), widthPx: 80, heightPx: 60 })) }));
    const file = new Blob(["bytes"]);
    expect(await store.upload("org:00000000-0000-4000-8000-000000000001", file)).toEqual({ assetId: asset(9), widthPx: 80, heightPx: 60 });
    expect(seen[0]!.url).toBe("http://files.test/library-image-upload?scope=org%3A00000000-0000-4000-8000-000000000001");
    expect(seen[0]!.init).toMatchObject({ method: "POST", body: file, headers: { "Content-Type": "application/octet-stream", Authorization: "Bearer tok" } });
    await store.copy(asset(9), SCOPE);
    expect(JSON.parse(seen[1]!.init.body as string)).toEqual({ assetId: asset(9), destScope: SCOPE });
  });

  it.each([
    ["the service's text and reason", Response.json({ error: "Formato non supportato: usa un’immagine PNG o JPEG.", reason: "unsupported_type" }, { status: 415 }), ["Formato non supportato: usa un’immagine PNG o JPEG.", 415, "unsupported_type"]],
    ["the general text without one", new Response("oops", { status: 500 }), ["Errore imprevisto.", 500, null]],
    ["the network text with status 0", new TypeError("Failed to fetch"), ["Impossibile contattare il server dei file — controlla la connessione.", 0, null]],
  ])("fails with %s", async (_, answer, [message, status, reason]) => {
    const error = await call(answer, (s) => s.upload(SCOPE, new Blob(["x"])));
    expect(error).toBeInstanceOf(LibraryImageError);
    expect(error).toMatchObject({ message, status, reason });
  });

  it("needs a session, and passes an abort through", async () => {
    token = null;
    expect(await call(Response.json({}), (s) => s.copy(asset(1), SCOPE))).toMatchObject({ message: "Accedi per usare le immagini dei prodotti.", status: 401 });
    token = "tok";
    const abort = new DOMException("aborted", "AbortError");
    expect(await call(abort, (s) => s.upload(SCOPE, new Blob(["x"])))).toBe(abort);
  });
});
