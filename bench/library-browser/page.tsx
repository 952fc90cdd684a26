// The page of the library browser benchmark, built and run in Chromium by libraryBrowser.measure.ts:
// the page's user library over the browser's library cache, 5,000 custom types seeded into an
// account's scope beside the built-in ones, the shared library list as the library page mounts it,
// the backup's export and restore, and the baselines they are compared with.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { ConfirmProvider } from "../../src/components/ConfirmProvider";
import { pageBackupActions } from "../../src/components/library/libraryBackupActions";
import { LibraryList } from "../../src/components/library/LibraryList";
import { exportLibraryBackup, importLibraryBackup, type BackupActions } from "../../src/library/libraryBackup";
import { DEVICE_LIBRARY } from "../../src/library/deviceLibrary";
import { libraryGroups, libraryTypes, PAGE_SIZE, pageOfGroups } from "../../src/library/libraryList";
import { LIBRARY_KINDS, LIBRARY_STORAGE_KEYS, type LibraryKind } from "../../src/library/libraryStore";
import { bindLibraryAccount, libraryStatus, pageEnvironment, userLibrary } from "../../src/librarySync/userLibrary";
import type { AnyRecord, DeviceType } from "../../src/model/records";
import { getLibraryKvStore, openLibraryCache } from "../../src/storage/libraryCache";
import { painted, typeInto } from "../../src/testing/benchPaint";

export interface BrowserBench {
  size: { custom: number; builtIn: number; rows: number };
  /** The list's search (filters, groups, order, first page) over `queries`, `repeat` times each. */
  search(queries: string[], repeat: number): Promise<number>;
  /** A plain lower-case filter of the same rows, the same way. */
  plainFilter(queries: string[], repeat: number): Promise<number>;
  /** The list's search field set to `query` until the list shows its result. */
  keystroke(query: string): Promise<number>;
  /** The plain filter for `query` and a plain render of the list's first cards for it. */
  baselineKeystroke(query: string): Promise<number>;
  /** The backup without photos, from the library to its bytes read from the blob given to save. */
  exportPlain(): Promise<number>;
  /** JSON.stringify of the same backup object through the same target. */
  baselineExport(): Promise<number>;
  /** The exported backup restored into a new, empty account until the library cache has it. */
  restore(): Promise<number>;
  /** The same file parsed raw and its items put in one putMany into a new account, until stored. */
  baselineRestore(): Promise<number>;
}

declare global {
  interface Window {
    __libraryBrowserBench?: BrowserBench;
  }
}

const CUSTOM = 5_000;
const CATEGORIES = ["networking", "av", "security", "home-automation", "communications", "custom"];
const SIGNALS = ["lan", "audio", "hdmi", "power", "usb", "rs232"];
const run = Math.random().toString(36).slice(2, 8);

function customType(i: number): DeviceType {
  const ports = Array.from({ length: 4 + (i % 5) }, (_, p) => ({ id: `p${p + 1}`, label: `Porta ${p + 1}`, type: SIGNALS[(i + p) % SIGNALS.length]!, side: p % 2 ? "right" : "left", offset: 0.5 }));
  return {
    id: `custom-bench-${i}`,
    name: `Dispositivo ${i} ${["Sala", "Ingresso", "Regia", "Palco"][i % 4]}`,
    category: CATEGORIES[i % CATEGORIES.length],
    manufacturer: `Marca ${i % 40}`,
    model: `M-${i}`,
    partNumber: `PN-${(i * 7919) % 100_000}`,
    width: 160,
    height: 80,
    color: "#336699",
    ports,
  } as DeviceType;
}

function PlainCards({ types }: { types: DeviceType[] }) {
  return (
    <div className="library-list">
      {types.map((type) => (
        <div key={type.id} className="library-card" data-plain-type={type.id}>
          <div className="library-card-head">
            <span className="library-card-swatch" style={{ background: type.color ?? "#334155" }} />
            <span className="library-card-name">{type.name}</span>
          </div>
          <div className="library-card-meta">
            {type.partNumber ? `${type.partNumber} · ` : ""}
            {`${type.ports.length} porte`}
          </div>
          <div className="library-card-chips">
            {[...new Set(type.ports.map((port) => port.type))].map((id) => (
              <span key={id} className="library-chip">
                {id}
              </span>
            ))}
          </div>
        </div>
      ))}
    </div>
  );
}

async function start(): Promise<BrowserBench> {
  const kv = await openLibraryCache();
  if (!kv) throw new Error("bench: no library cache in this browser");
  // No backend here: the stores never sync.
  const environment = { ...pageEnvironment(), loadTransport: () => Promise.resolve(null) };
  let accounts = 0;
  function freshAccount(): void {
    accounts += 1;
    const account = `bench-${run}-${accounts}`;
    bindLibraryAccount(account, environment);
    userLibrary.setScope(`acct:${account}`);
  }
  const stored = async () => {
    await getLibraryKvStore()!.whenIdle();
    if (libraryStatus().persistError) throw new Error(`bench: the library cache failed: ${JSON.stringify(libraryStatus().persistError)}`);
  };

  // The seeded account: the list and the export read it, the restores go into new accounts.
  bindLibraryAccount(`bench-${run}-seeded`, environment);
  const seededScope = `acct:bench-${run}-seeded`;
  const selectSeeded = () => {
    bindLibraryAccount(`bench-${run}-seeded`, environment);
    userLibrary.setScope(seededScope);
  };
  userLibrary.setScope(seededScope);
  const seeded = Array.from({ length: CUSTOM }, (_, i) => ({ kind: "custom_device" as const, id: `custom-bench-${i}`, data: customType(i) }));
  if (userLibrary.putMany(seeded) !== CUSTOM) throw new Error("bench: the library took fewer custom types than seeded");
  await stored();
  const rows = libraryTypes();

  const dialogs = { say: () => Promise.resolve(), confirm: () => Promise.resolve(true) };
  /** The target of a save: its bytes read, as a file writer would. */
  let lastSaved = 0;
  const target = async (blob: Blob) => {
    lastSaved = (await blob.arrayBuffer()).byteLength;
    return {};
  };
  const actions = (): BackupActions => ({
    ...pageBackupActions(dialogs),
    photos: null,
    save: target,
    whenStored: stored,
    reload: () => undefined,
  });

  const container = document.getElementById("root")!;
  createRoot(container).render(
    <ConfirmProvider>
      <LibraryList onSelect={() => undefined} />
    </ConfirmProvider>,
  );
  const baselineRoot = createRoot(document.getElementById("baseline")!);

  const shownIds = () => [...container.querySelectorAll("[data-library-type]")].map((card) => card.getAttribute("data-library-type"));
  const expectedIds = (query: string) =>
    pageOfGroups(libraryGroups(rows, { search: query, category: "", manufacturer: "" }), PAGE_SIZE)
      .groups.flatMap((group) => group.types)
      .map((type) => type.id);
  const sameIds = (shown: (string | null)[], wanted: string[]) => shown.length === wanted.length && shown.every((id, i) => id === wanted[i]);

  await painted(() => container.querySelectorAll("[data-library-type]").length === PAGE_SIZE);

  const lower = (value: unknown) => (typeof value === "string" ? value.toLowerCase() : "");
  function plainFilter(query: string): DeviceType[] {
    const wanted = query.trim().toLowerCase();
    return rows.filter((type) => lower(type.name).includes(wanted) || lower(type.partNumber).includes(wanted) || lower(type.manufacturer).includes(wanted) || lower(type.model).includes(wanted));
  }

  const timeRepeated = (queries: string[], repeat: number, work: (query: string) => unknown) => {
    const begin = performance.now();
    let found = 0;
    for (let i = 0; i < repeat; i += 1) for (const query of queries) found += Array.isArray(work(query)) ? 1 : 0;
    if (found !== repeat * queries.length) throw new Error("bench: a search gave no list");
    return Promise.resolve(performance.now() - begin);
  };

  let backupText = "";
  let backupObject: unknown = null;

  const bench: BrowserBench = {
    size: { custom: CUSTOM, builtIn: DEVICE_LIBRARY.length, rows: rows.length },
    search: (queries, repeat) => timeRepeated(queries, repeat, (query) => pageOfGroups(libraryGroups(rows, { search: query, category: "", manufacturer: "" }), PAGE_SIZE).groups),
    plainFilter: (queries, repeat) => timeRepeated(queries, repeat, plainFilter),
    async keystroke(query) {
      const wanted = expectedIds(query);
      const input = container.querySelector<HTMLInputElement>("input.library-search")!;
      const begin = performance.now();
      typeInto(input, query);
      return (await painted(() => sameIds(shownIds(), wanted))) - begin;
    },
    async baselineKeystroke(query) {
      const ids = expectedIds(query);
      const byId = new Map(rows.map((type) => [type.id, type]));
      const cards = ids.map((id) => byId.get(id)!);
      const begin = performance.now();
      const found = plainFilter(query);
      if (found.length < cards.length) throw new Error("bench: the plain filter found fewer types than the list shows");
      flushSync(() => baselineRoot.render(<PlainCards types={cards} />));
      return (await painted(() => true)) - begin;
    },
    async exportPlain() {
      selectSeeded();
      const begin = performance.now();
      await exportLibraryBackup(actions(), false);
      const ms = performance.now() - begin;
      const text = await new Promise<string>((resolve) => {
        // The text of this export is read back once, outside the time, for the baselines.
        void exportLibraryBackup({ ...actions(), save: async (blob) => (resolve(await blob.text()), {}) }, false);
      });
      if (new TextEncoder().encode(text).length !== lastSaved) throw new Error("bench: the export saved another size than it wrote");
      backupText = text;
      backupObject = JSON.parse(text);
      return ms;
    },
    async baselineExport() {
      const begin = performance.now();
      await target(new Blob([JSON.stringify(backupObject, null, 2)], { type: "application/json" }));
      return performance.now() - begin;
    },
    async restore() {
      freshAccount();
      const file = new File([backupText], "backup.json", { type: "application/json" });
      const begin = performance.now();
      const result = await importLibraryBackup(file, actions());
      const ms = performance.now() - begin;
      if (result !== "written" || userLibrary.list("custom_device").length !== CUSTOM) throw new Error(`bench: the restore ended ${result} with ${userLibrary.list("custom_device").length} custom types`);
      return ms;
    },
    async baselineRestore() {
      freshAccount();
      const file = new File([backupText], "backup.json", { type: "application/json" });
      const begin = performance.now();
      const parsed = JSON.parse(await file.text()) as { localStorage: Record<string, string> };
      const items: { kind: LibraryKind; id: string; data: AnyRecord }[] = [];
      for (const kind of LIBRARY_KINDS) {
        const value = JSON.parse(parsed.localStorage[LIBRARY_STORAGE_KEYS[kind]]!) as AnyRecord | AnyRecord[];
        if (Array.isArray(value)) for (const data of value) items.push({ kind, id: data.id as string, data });
        else for (const [id, data] of Object.entries(value)) items.push({ kind, id, data: data as AnyRecord });
      }
      userLibrary.putMany(items);
      await stored();
      const ms = performance.now() - begin;
      if (userLibrary.list("custom_device").length !== CUSTOM) throw new Error("bench: the plain putMany stored another count");
      return ms;
    },
  };
  return bench;
}

void start().then((bench) => {
  window.__libraryBrowserBench = bench;
});
