import { describe, expect, it } from "vitest";
import type { AnyRecord } from "../model/records";
import {
  BACKUP_LIMITS,
  backupFileName,
  buildLibraryBackup,
  importLibraryBackup,
  importQuestion,
  missingImagesMessage,
  nothingMissingMessage,
  photoCost,
  photoOutcomeMessage,
  planBackupImport,
  planIsEmpty,
  readBackupText,
  restoreBackupPhotos,
  writeBackupImport,
  type BackupActions,
  type BackupLibrary,
  type BackupPhotos,
} from "./libraryBackup";
import { createMemoryLibraryStore, installLibraryStore, LIBRARY_KINDS, LIBRARY_STORAGE_KEYS, libraryStore, type LibraryKind } from "./libraryStore";

const asset = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, "0")}`;
const bytesOf = (n: number, size = 10) => new Uint8Array(Array.from({ length: size }, (_, i) => (n * 31 + i) % 256));

/** A library over plain maps, as the sync store answers. */
function memoryLibrary(scope: string | null = "acct:a", owner: string | null = "a", deleted: [LibraryKind, string][] = []) {
  const data = new Map<LibraryKind, Map<string, AnyRecord>>(LIBRARY_KINDS.map((kind) => [kind, new Map()]));
  const state = { scope, owner, writes: 0 };
  const library: BackupLibrary & { state: typeof state; data: typeof data } = {
    state,
    data,
    list: (kind) => [...data.get(kind)!].map(([id, value]) => ({ id, data: value })),
    get: (kind, id) => data.get(kind)!.get(id),
    scope: () => state.scope,
    owner: () => state.owner,
    isKnownDeleted: (kind, id) => deleted.some(([k, i]) => k === kind && i === id),
    putMany: (items) => {
      state.writes += 1;
      for (const item of items) data.get(item.kind)!.set(item.id, structuredClone(item.data));
      return items.length;
    },
  };
  return library;
}

/** A photo store: bytes per scope and asset id; uploads get fresh ids. */
function memoryPhotos(options: { failRead?: Set<string>; refuse?: (index: number) => number | "no-id" | null } = {}) {
  const stored = new Map<string, Blob>();
  const uploads: Blob[] = [];
  let next = 900;
  const photos: BackupPhotos & { stored: typeof stored; uploads: typeof uploads } = {
    stored,
    uploads,
    read: (scope, assetId) => {
      if (options.failRead?.has(assetId)) return Promise.reject(new Error("offline"));
      return Promise.resolve(stored.get(`${scope}|${assetId}`) ?? null);
    },
    upload: (scope, file) => {
      const refusal = options.refuse?.(uploads.length);
      uploads.push(file);
      if (typeof refusal === "number") return Promise.reject(Object.assign(new Error("refused"), { status: refusal }));
      if (refusal === "no-id") return Promise.resolve({});
      const id = asset((next += 1));
      stored.set(`${scope}|${id}`, file);
      return Promise.resolve({ assetId: id });
    },
  };
  return photos;
}

function seeded() {
  const library = memoryLibrary();
  const photos = memoryPhotos();
  const put = (kind: LibraryKind, id: string, value: AnyRecord) => library.data.get(kind)!.set(id, value);
  for (const n of [1, 2, 3]) photos.stored.set(`acct:a|${asset(n)}`, new Blob([bytesOf(n)], { type: "image/png" }));
  put("custom_device", "custom-a", {
    id: "custom-a",
    name: "A",
    ports: [],
    drawing: { elements: [{ kind: "led", x: 1 }] },
    images: { front: { assetId: asset(1) }, rear: { assetId: asset(2), mapAspect: 2, ports: [{ portId: "p1", x: 0.2, y: 0.4 }] } },
  });
  put("custom_device", "custom-b", { id: "custom-b", name: "B", ports: [], images: { front: { assetId: asset(1) } } });
  put("device_type_override", "audio-mixer", { width: 333 });
  put("port_type_override", "lan", { color: "#ff0000" });
  put("rack_accessory_type_override", "blank-panel", { color: "#222222" });
  put("device_type_history", "devtypehist-1-abcde", { id: "devtypehist-1-abcde", deviceTypeId: "custom-a", version: 1, snapshot: { id: "custom-a", images: { front: { assetId: asset(3) } } } });
  return { library, photos };
}

async function exported(library: BackupLibrary, photos: BackupPhotos | null, includeImages = true, limits = BACKUP_LIMITS) {
  const built = await buildLibraryBackup(library, photos, { includeImages, now: new Date("2026-03-05T10:20:30.456Z"), limits });
  return { ...built, json: JSON.parse(built.text) as AnyRecord };
}

async function restore(text: string, target: ReturnType<typeof memoryLibrary>, photos: BackupPhotos | null) {
  const read = readBackupText(text, text.length);
  if (!read.ok) throw new Error(read.message);
  const plan = planBackupImport(read.backup, target);
  const outcome = await restoreBackupPhotos(plan, target, photos);
  return { plan, outcome, written: writeBackupImport(plan, outcome, target) };
}

describe("export", () => {
  it("names the file after the export time", () => {
    expect(backupFileName("2026-03-05T10:20:30.456Z")).toBe("zunta-device-library-backup-2026-03-05T10-20-30-456Z.json");
  });

  it("writes the members in order, each kind as a JSON text, photos once, in first-reference order", async () => {
    const { library, photos } = seeded();
    // The readable snapshot reads the installed library.
    installLibraryStore(createMemoryLibraryStore());
    libraryStore.put("device_type_override", "audio-mixer", { width: 333 });
    for (const id of ["custom-a", "custom-b"]) libraryStore.put("custom_device", id, library.get("custom_device", id)!);
    const { json, missingImages, text } = await exported(library, photos);
    expect(Object.keys(json)).toEqual(["backupType", "backupVersion", "createdAt", "localStorage", "resolvedLibrary", "images"]);
    expect(text.split("\n")[1]).toBe('  "backupType": "zunta-device-library",');
    expect(Object.keys(json.localStorage as AnyRecord)).toEqual(Object.values(LIBRARY_STORAGE_KEYS));
    expect(JSON.parse((json.localStorage as AnyRecord)["av-schematic-device-type-overrides"] as string)).toEqual({ "audio-mixer": { width: 333 } });
    expect((json.images as AnyRecord[]).map((row) => row.assetId)).toEqual([asset(1), asset(2), asset(3)]);
    expect(missingImages).toBe(0);
    const devices = (json.resolvedLibrary as AnyRecord).devices as AnyRecord[];
    expect(devices.find((type) => type.id === "audio-mixer")).toMatchObject({ source: "builtin", hasOverride: true, width: 333 });
    expect(devices.find((type) => type.id === "custom-a")).toMatchObject({ source: "custom", hasOverride: false, rackViews: { drawing: { elements: [{ kind: "led", x: 1 }] } } });
  });

  it("without photos writes neither images nor missingImages", async () => {
    const { library, photos } = seeded();
    const { json } = await exported(library, photos, false);
    expect(json.images).toBeUndefined();
    expect(json.missingImages).toBeUndefined();
  });

  it("the budget: a large photo left out, a later small one kept, a shared one listed per reference", async () => {
    const { library, photos } = seeded();
    photos.stored.set(`acct:a|${asset(1)}`, new Blob([bytesOf(1, 3_000)]));
    const plain = new TextEncoder().encode((await exported(library, photos, false)).text).length;
    // Room for photos 2 and 3 (10 bytes each), not for photo 1.
    const limits = { ...BACKUP_LIMITS, jsonRoom: 1_500, fileBytes: plain + 1_500 + 2 * photoCost(10) };
    const { json, missingImages } = await exported(library, photos, true, limits);
    expect((json.images as AnyRecord[]).map((row) => row.assetId)).toEqual([asset(2), asset(3)]);
    expect(json.missingImages).toEqual([
      { entryKind: "custom_device", entryId: "custom-a", slot: "front", assetId: asset(1) },
      { entryKind: "custom_device", entryId: "custom-b", slot: "front", assetId: asset(1) },
    ]);
    expect(missingImages).toBe(2);
    expect((json.images as AnyRecord[])[0]!.mimeType).toBe("image/png");
  });

  it("a photo that cannot be read is listed; no scope leaves every photo out", async () => {
    const { library } = seeded();
    const failing = memoryPhotos({ failRead: new Set([asset(2)]) });
    failing.stored.set(`acct:a|${asset(1)}`, new Blob([bytesOf(1)]));
    failing.stored.set(`acct:a|${asset(3)}`, new Blob([bytesOf(3)]));
    const { json } = await exported(library, failing);
    expect((json.missingImages as AnyRecord[]).map((row) => row.assetId)).toEqual([asset(2)]);
    expect((json.images as AnyRecord[])[0]!.mimeType).toBe("image/jpeg");
    library.state.scope = null;
    expect((await exported(library, failing)).missingImages).toBe(4);
  });

  it.each([
    [1, "1 immagine prodotto non è stata inclusa nel backup (non disponibile o oltre il limite di 150 MiB): è elencata nel file."],
    [2, "2 immagini prodotto non sono state incluse nel backup (non disponibili o oltre il limite di 150 MiB): sono elencate nel file."],
    [0, ""],
  ])("%i missing photos", (count, text) => {
    expect(missingImagesMessage(count)).toBe(text);
  });
});

describe("round trip", () => {
  it("an exported library restored into an empty one equals it record for record, asset ids mapped, bytes equal", async () => {
    const { library, photos } = seeded();
    const { text } = await exported(library, photos);
    const target = memoryLibrary("acct:b", "b");
    const targetPhotos = memoryPhotos();
    const { outcome, written } = await restore(text, target, targetPhotos);
    expect(written).toBe(true);
    expect(target.state.writes).toBe(1);
    expect(outcome.idMap.size).toBe(3);
    const mapped = JSON.parse(JSON.stringify([...library.data].map(([kind, byId]) => [kind, [...byId]])).replace(/0{8}-0{4}-4000-8000-0{11}[123]/g, (id) => outcome.idMap.get(id)!));
    expect([...target.data].map(([kind, byId]) => [kind, [...byId]])).toEqual(mapped);
    for (const [old, fresh] of outcome.idMap) {
      const before = new Uint8Array(await photos.stored.get(`acct:a|${old}`)!.arrayBuffer());
      const after = new Uint8Array(await targetPhotos.stored.get(`acct:b|${fresh}`)!.arrayBuffer());
      expect(after).toEqual(before);
    }
    // Again: nothing is missing any more.
    const again = await restore(text, target, targetPhotos);
    expect(planIsEmpty(again.plan.counts)).toBe(true);
  });
});

describe("reading a file", () => {
  it.each([
    ["a truncated file", '{"backupType": "zunta-dev', "Il file scelto non è un backup libreria valido (JSON non leggibile)."],
    ["a foreign JSON", '{"name": "package", "version": "1.0.0"}', "Il file scelto non è un backup libreria valido."],
    ["a JSON list", "[1, 2]", "Il file scelto non è un backup libreria valido."],
    ["kinds of the wrong shape", JSON.stringify({ localStorage: { "av-schematic-custom-devices": "{}" } }), "Il file scelto non è un backup libreria valido."],
  ])("%s is refused", (_, text, message) => {
    expect(readBackupText(text, text.length)).toEqual({ ok: false, message });
  });

  it("150 MiB and one byte is refused before reading", () => {
    expect(readBackupText("{}", 157_286_401)).toEqual({ ok: false, message: "Il file supera i 150 MiB: non è un backup libreria che Zunta possa leggere." });
    expect(readBackupText(JSON.stringify({ "av-schematic-custom-devices": "[]" }), 157_286_400).ok).toBe(true);
  });
});

describe("import plan", () => {
  const file = (kinds: Partial<Record<LibraryKind, unknown>>, extra: AnyRecord = {}, topLevel = false) => {
    const section = Object.fromEntries(Object.entries(kinds).map(([kind, value]) => [LIBRARY_STORAGE_KEYS[kind as LibraryKind], JSON.stringify(value)]));
    return topLevel ? { ...section, ...extra } : { backupType: "zunta-device-library", localStorage: section, ...extra };
  };

  it("takes new entries only, skips forbidden ids and known deleted ones, attaches missing slots", () => {
    const library = memoryLibrary("acct:a", "a", [["custom_device", "custom-gone"]]);
    library.data.get("custom_device")!.set("custom-old", { id: "custom-old", name: "Mine", images: { rear: { assetId: asset(5) } } });
    library.data.get("device_type_history")!.set("h1", { id: "h1", snapshot: { id: "x" } });
    const backup = file({
      custom_device: [
        { id: "custom-old", name: "Theirs", images: { front: { assetId: asset(1) }, rear: { assetId: asset(2) } } },
        { id: "custom-new", name: "New" },
        { id: "custom-new", name: "Again" },
        { id: "__proto__", name: "x" },
        { id: "", name: "x" },
        { id: "custom-gone", name: "x" },
        "not an entry",
      ],
      device_type_override: { constructor: { width: 1 }, prototype: { width: 1 }, "audio-mixer": { width: 2 } },
      device_type_history: [{ id: "h1", snapshot: { id: "x", images: { front: { assetId: asset(3) } } } }],
    });
    const plan = planBackupImport(backup, library);
    expect(plan.entries.map((entry) => [entry.kind, entry.id])).toEqual([
      ["custom_device", "custom-new"],
      ["device_type_override", "audio-mixer"],
    ]);
    expect(plan.attachments.map((item) => [item.id, item.slots.map((slot) => `${slot.where}.${slot.slot}`)])).toEqual([
      ["custom-old", ["images.front"]],
      ["h1", ["snapshot.front"]],
    ]);
    expect(plan.counts).toEqual({ customDevices: 1, deviceOverrides: 1, portOverrides: 0, rackAccessoryOverrides: 0, deviceTypeHistory: 0, skippedDeleted: 1, images: 0 });
    expect(plan.needed).toEqual([asset(1), asset(3)]);
    // The five keys at the top level read like a full backup.
    expect(planBackupImport(file({ custom_device: [{ id: "custom-top" }] }, {}, true), library).counts.customDevices).toBe(1);
  });

  it.each([
    ["acct:a", 100],
    ["org:o", 1_000],
  ])("photo rows read under the limits of %s", (scope, count) => {
    const rows = [
      { assetId: "NOT-AN-ID", data: "AAAA" },
      { assetId: asset(1), data: 42 },
      { assetId: asset(2), data: "A".repeat(BACKUP_LIMITS.photoBase64Chars + 4) },
      ...Array.from({ length: 1_200 }, (_, i) => ({ assetId: asset(10 + i), mimeType: "image/png", data: "AAAA" })),
      { assetId: asset(10), data: "BBBB" },
    ];
    const entries = Array.from({ length: 1_200 }, (_, i) => ({ id: `custom-${i}`, images: { front: { assetId: asset(10 + i) } } }));
    const plan = planBackupImport(file({ custom_device: entries }, { images: rows }), memoryLibrary(scope));
    expect(plan.available.size).toBe(count);
    expect(plan.counts.images).toBe(count);
    expect(plan.available.get(asset(10))?.data).toBe("AAAA");
  });

  it("the total of the photo rows is bounded", () => {
    const rows = [1, 2, 3].map((n) => ({ assetId: asset(n), data: "A".repeat(8) }));
    const plan = planBackupImport(file({ custom_device: [] }, { images: rows }), memoryLibrary(), { ...BACKUP_LIMITS, photosTotalChars: 20 });
    expect([...plan.available.keys()]).toEqual([asset(1), asset(2)]);
  });

  it.each([
    [{ customDevices: 1, deviceOverrides: 0, portOverrides: 0, rackAccessoryOverrides: 0, deviceTypeHistory: 0, skippedDeleted: 0, images: 1 }, "Verranno ripristinati nella libreria aperta: 1 dispositivo personalizzato, 1 immagine prodotto. Non verrà toccato nulla di già presente. La pagina si ricaricherà al termine. Continuare?"],
    [
      { customDevices: 2, deviceOverrides: 2, portOverrides: 2, rackAccessoryOverrides: 2, deviceTypeHistory: 2, skippedDeleted: 2, images: 2 },
      "Verranno ripristinati nella libreria aperta: 2 dispositivi personalizzati, 2 modifiche a dispositivi di catalogo, 2 tipi di segnale personalizzati, 2 modifiche ad accessori rack, 2 versioni di cronologia tipi, 2 immagini prodotto. Non verrà toccato nulla di già presente. 2 elementi eliminati dal cloud da questa libreria vengono saltati. La pagina si ricaricherà al termine. Continuare?",
    ],
    [
      { customDevices: 0, deviceOverrides: 1, portOverrides: 1, rackAccessoryOverrides: 1, deviceTypeHistory: 1, skippedDeleted: 1, images: 0 },
      "Verranno ripristinati nella libreria aperta: 1 modifica a dispositivi di catalogo, 1 tipo di segnale personalizzato, 1 modifica ad accessori rack, 1 versione di cronologia tipi. Non verrà toccato nulla di già presente. 1 elemento eliminato dal cloud da questa libreria viene saltato. La pagina si ricaricherà al termine. Continuare?",
    ],
  ])("the question", (counts, text) => {
    expect(importQuestion(counts)).toBe(text);
  });

  it("nothing missing, with and without skipped entries", () => {
    const counts = { customDevices: 0, deviceOverrides: 0, portOverrides: 0, rackAccessoryOverrides: 0, deviceTypeHistory: 0, skippedDeleted: 0, images: 0 };
    expect(nothingMissingMessage(counts)).toBe("Questo backup non contiene nulla che manchi già in questa libreria: libreria dispositivi già completa, nessuna modifica necessaria.");
    expect(nothingMissingMessage({ ...counts, skippedDeleted: 3 })).toMatch(/necessaria\. 3 elementi eliminati dal cloud da questa libreria vengono saltati\.$/);
  });
});

describe("restoring photos and writing", () => {
  const needed = [1, 2, 3, 4].map(asset);
  const available = new Map(needed.map((id) => [id, { mimeType: "image/png", data: "AAAA" }]));

  it.each([
    ["no scope", { scope: null }, {}, { done: 0, notImported: ["no_library", "no_library", "no_library", "no_library"], remaining: 0 }],
    ["no bytes for one", {}, { drop: asset(2) }, { done: 3, notImported: ["no_bytes"], remaining: 0 }],
    ["refused and answered without an id", {}, { refuse: (i: number) => (i === 0 ? 415 : i === 1 ? "no-id" : null) }, { done: 2, notImported: ["rejected", "rejected"], remaining: 0 }],
    ["429 at the third of four", {}, { refuse: (i: number) => (i === 2 ? 429 : null) }, { done: 2, notImported: [], remaining: 2 }],
  ] as const)("%s", async (_, where, options, expected) => {
    const library = memoryLibrary("scope" in where ? where.scope : "acct:a");
    const rows = new Map(available);
    if ("drop" in options) rows.delete(options.drop);
    const photos = memoryPhotos({ refuse: "refuse" in options ? options.refuse : undefined });
    const outcome = await restoreBackupPhotos({ needed, available: rows }, library, photos);
    expect(outcome.idMap.size).toBe(expected.done);
    expect(outcome.notImported.map((item) => item.reason)).toEqual(expected.notImported);
    expect(outcome.remaining).toBe(expected.remaining);
  });

  it("an owner change stops the uploads and the write", async () => {
    const library = memoryLibrary();
    const photos = memoryPhotos({
      refuse: (i) => {
        if (i === 1) library.state.owner = "someone-else";
        return null;
      },
    });
    const outcome = await restoreBackupPhotos({ needed, available }, library, photos);
    expect(outcome.idMap.size).toBe(2);
    expect(outcome.remaining).toBe(2);
    expect(writeBackupImport({ entries: [{ kind: "custom_device", id: "x", data: { id: "x" } }], attachments: [] }, outcome, library)).toBe(false);
    expect(library.state.writes).toBe(0);
  });

  it.each([
    [{ idMap: new Map([["a", "b"]]), notImported: [], remaining: 0 }, "1 immagine prodotto ripristinata."],
    [
      { idMap: new Map([["a", "b"], ["c", "d"]]), notImported: [{ assetId: "x", reason: "no_bytes" as const }, { assetId: "y", reason: "rejected" as const }], remaining: 1 },
      "2 immagini prodotto ripristinate. Limite orario di caricamento raggiunto: 1 immagine non ancora ripristinata. Importa di nuovo lo stesso backup più tardi per completarla. 2 immagini non ripristinate (non incluse nel file o non accettate): le voci sono state ripristinate senza immagine.",
    ],
    [{ idMap: new Map(), notImported: [{ assetId: "x", reason: "no_library" as const }], remaining: 3 }, "Limite orario di caricamento raggiunto: 3 immagini non ancora ripristinate. Importa di nuovo lo stesso backup più tardi per completarle. 1 immagine non ripristinata (non inclusa nel file o non accettata): la voce è stata ripristinata senza immagine."],
    [{ idMap: new Map(), notImported: [], remaining: 0 }, ""],
  ])("the photo outcome message", (outcome, text) => {
    expect(photoOutcomeMessage(outcome)).toBe(text);
  });

  it("the write leaves a key that appeared meanwhile and fills only slots still empty; an attachment with no upload is not written", async () => {
    const library = memoryLibrary();
    library.data.get("custom_device")!.set("custom-old", { id: "custom-old", name: "Mine" });
    library.data.get("custom_device")!.set("custom-other", { id: "custom-other" });
    const backup = {
      localStorage: {
        [LIBRARY_STORAGE_KEYS.custom_device]: JSON.stringify([
          { id: "custom-old", images: { front: { assetId: asset(1) }, rear: { assetId: asset(2), mapAspect: 1.5, ports: [{ portId: "p", x: 0.1, y: 0.2 }] } } },
          { id: "custom-other", images: { front: { assetId: asset(4) } } },
          { id: "custom-new", name: "New", images: { front: { assetId: asset(3) } } },
          { id: "custom-late", name: "Late" },
        ]),
      },
      images: [1, 2, 3].map((n) => ({ assetId: asset(n), mimeType: "image/png", data: "AAAA" })),
    };
    const plan = planBackupImport(backup, library);
    const outcome = await restoreBackupPhotos(plan, library, memoryPhotos());
    // Synced meanwhile: a front photo on custom-old, and custom-late itself.
    library.data.get("custom_device")!.set("custom-old", { id: "custom-old", name: "Mine", images: { front: { assetId: asset(7) } } });
    library.data.get("custom_device")!.set("custom-late", { id: "custom-late", name: "Synced" });
    expect(writeBackupImport(plan, outcome, library)).toBe(true);
    const stored = library.data.get("custom_device")!;
    expect(stored.get("custom-late")).toEqual({ id: "custom-late", name: "Synced" });
    expect(stored.get("custom-old")).toEqual({
      id: "custom-old",
      name: "Mine",
      images: { front: { assetId: asset(7) }, rear: { assetId: outcome.idMap.get(asset(2)), mapAspect: 1.5, ports: [{ portId: "p", x: 0.1, y: 0.2 }] } },
    });
    expect(stored.get("custom-other")).toEqual({ id: "custom-other" });
    expect(stored.get("custom-new")).toEqual({ id: "custom-new", name: "New", images: { front: { assetId: outcome.idMap.get(asset(3)) } } });
  });

  it("an import into a library without a scope writes the entries without photos", async () => {
    const library = memoryLibrary(null);
    const backup = { localStorage: { [LIBRARY_STORAGE_KEYS.custom_device]: JSON.stringify([{ id: "custom-x", images: { front: { assetId: asset(1) } } }]) }, images: [{ assetId: asset(1), data: "AAAA" }] };
    const plan = planBackupImport(backup, library);
    const outcome = await restoreBackupPhotos(plan, library, memoryPhotos());
    expect(photoOutcomeMessage(outcome)).toBe("1 immagine non ripristinata (non inclusa nel file o non accettata): la voce è stata ripristinata senza immagine.");
    writeBackupImport(plan, outcome, library);
    expect(library.data.get("custom_device")!.get("custom-x")).toEqual({ id: "custom-x" });
  });
});

describe("the import action", () => {
  function actions(library = memoryLibrary(), answers: boolean[] = [true]) {
    const said: string[] = [];
    const state = { reloads: 0, stored: 0, error: null as unknown };
    const photos = memoryPhotos();
    const run: BackupActions = {
      library,
      photos,
      say: (text) => {
        said.push(text);
        return Promise.resolve();
      },
      confirm: (text) => {
        said.push(`? ${text}`);
        return Promise.resolve(answers.shift() ?? false);
      },
      save: () => Promise.resolve({}),
      whenStored: () => {
        state.stored += 1;
        return Promise.resolve();
      },
      storeError: () => state.error,
      reload: () => {
        state.reloads += 1;
      },
    };
    return { run, said, state, photos, library };
  }
  const fileOf = (text: string, size = text.length) => ({ size, text: () => Promise.resolve(text) });
  const backup = JSON.stringify({ localStorage: { [LIBRARY_STORAGE_KEYS.custom_device]: JSON.stringify([{ id: "custom-x", images: { front: { assetId: asset(1) } } }]) }, images: [{ assetId: asset(1), data: "AAAA" }] });

  it("a cancel uploads and writes nothing", async () => {
    const { run, photos, library, state } = actions(memoryLibrary(), [false]);
    expect(await importLibraryBackup(fileOf(backup), run)).toBe("cancelled");
    expect(photos.uploads).toHaveLength(0);
    expect(library.state.writes).toBe(0);
    expect(state.reloads).toBe(0);
  });

  it.each([
    ["a truncated file", fileOf(backup.slice(0, 40)), "Il file scelto non è un backup libreria valido (JSON non leggibile)."],
    ["a foreign JSON", fileOf('{"compilerOptions": {}}'), "Il file scelto non è un backup libreria valido."],
    ["150 MiB + 1 byte", fileOf("{}", 157_286_401), "Il file supera i 150 MiB: non è un backup libreria che Zunta possa leggere."],
  ])("%s gives its text and changes nothing", async (_, file, text) => {
    const { run, said, library } = actions();
    expect(await importLibraryBackup(file, run)).toBe("refused");
    expect(said).toEqual([text]);
    expect(library.state.writes).toBe(0);
  });

  it("writes, waits for the storage, then reloads; a storage error does not reload", async () => {
    const ok = actions();
    expect(await importLibraryBackup(fileOf(backup), ok.run)).toBe("written");
    expect(ok.said).toEqual([expect.stringMatching(/^\? Verranno ripristinati nella libreria aperta: 1 dispositivo personalizzato, 1 immagine prodotto\./), "1 immagine prodotto ripristinata."]);
    expect([ok.state.stored, ok.state.reloads]).toEqual([1, 1]);
    const failing = actions();
    failing.state.error = new Error("quota");
    expect(await importLibraryBackup(fileOf(backup), failing.run)).toBe("not-stored");
    expect(failing.state.reloads).toBe(0);
    // The same file again finds nothing missing.
    expect(await importLibraryBackup(fileOf(backup), ok.run)).toBe("nothing");
  });
});
