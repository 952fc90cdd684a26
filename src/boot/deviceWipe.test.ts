import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { ATTACHMENTS_DATABASE } from "../storage/attachments";
import { FILE_CACHE_DATABASE } from "../storage/fileCache";
import { LIBRARY_CACHE_DATABASE } from "../storage/libraryCache";
import { PROJECTS_DATABASE } from "../storage/projectBackends";
import { RECOVERY_DATABASE } from "../storage/recoveryCopies";
import { REVISIONS_DATABASE } from "../storage/revisionSnapshots";
import { MemoryStorage } from "../storage/testing/fakes";
import { runDeviceWipe, WIPE_DATABASES, WIPE_FLAG_KEY } from "./deviceWipe";

function createDatabase(idb: IDBFactory, name: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = idb.open(name, 1);
    request.onupgradeneeded = () => request.result.createObjectStore("s");
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error!);
  });
}

async function databaseNames(idb: IDBFactory): Promise<string[]> {
  return (await idb.databases()).map((db) => db.name ?? "").sort();
}

const wiped = {
  "zunta-language": "de",
  "av-schematic-theme": "light",
  "sb-abc-auth-token": "secret",
  loglevel: "debug",
};
const kept = { "other-app": "x", "Zunta-capital": "y", "my-zunta-thing": "z", logLevel: "info" };

async function device(flag: string | null) {
  const idb = new IDBFactory();
  for (const name of [...WIPE_DATABASES, "someone-else"]) (await createDatabase(idb, name)).close();
  const local = new MemoryStorage({ ...wiped, ...kept, ...(flag === null ? {} : { [WIPE_FLAG_KEY]: flag }) });
  const session = new MemoryStorage({ "zunta-support-drafts": "{}", "sb-session": "s", "other-app": "x" });
  return { idb, local, session };
}

describe("runDeviceWipe", () => {
  it("deletes every database and key of the program and clears the flag", async () => {
    const { idb, local, session } = await device("1");
    const result = await runDeviceWipe({ indexedDB: idb, localStorage: local, sessionStorage: session });
    expect(result).toEqual({ ok: true, failed: [] });
    expect(await databaseNames(idb)).toEqual(["someone-else"]);
    expect(local.snapshot()).toEqual(kept);
    expect(session.snapshot()).toEqual({ "other-app": "x" });
  });

  it.each([
    ["no flag", null],
    ["another value", "true"],
  ])("does nothing with %s", async (_name, flag) => {
    const { idb, local, session } = await device(flag);
    expect(await runDeviceWipe({ indexedDB: idb, localStorage: local, sessionStorage: session })).toBeNull();
    expect(await databaseNames(idb)).toHaveLength(WIPE_DATABASES.length + 1);
    expect(local.getItem("zunta-language")).toBe("de");
  });

  it("does nothing when the flag cannot be read", async () => {
    const { idb, session } = await device("1");
    const unreadable = {
      length: 0,
      key: () => null,
      getItem: () => {
        throw new DOMException("denied", "SecurityError");
      },
      removeItem: () => undefined,
    };
    expect(await runDeviceWipe({ indexedDB: idb, localStorage: unreadable, sessionStorage: session })).toBeNull();
    expect(await databaseNames(idb)).toHaveLength(WIPE_DATABASES.length + 1);
  });

  it("gives up on a database another window keeps open, removes the keys anyway and keeps the flag", async () => {
    const { idb, local, session } = await device("1");
    // Another window: it never closes its connection when asked to.
    const held = await createDatabase(idb, "av-schematic-projects");
    const result = await runDeviceWipe({ indexedDB: idb, localStorage: local, sessionStorage: session, timeoutMs: 50 });
    expect(result).toEqual({ ok: false, failed: ["av-schematic-projects"] });
    expect(local.snapshot()).toEqual({ ...kept, [WIPE_FLAG_KEY]: "1" });
    expect(session.snapshot()).toEqual({ "other-app": "x" });
    held.close();
  });

  it("reports web storage it could not clear, and keeps the flag", async () => {
    const { idb, local, session } = await device("1");
    session.failRemoval = () => true;
    const result = await runDeviceWipe({ indexedDB: idb, localStorage: local, sessionStorage: session });
    expect(result).toEqual({ ok: false, failed: ["web-storage"] });
    expect(local.getItem(WIPE_FLAG_KEY)).toBe("1");
    expect(await databaseNames(idb)).toEqual(["someone-else"]);
  });

  it("still removes the keys in a browser without databases", async () => {
    const { local, session } = await device("1");
    expect(await runDeviceWipe({ indexedDB: null, localStorage: local, sessionStorage: session })).toEqual({ ok: true, failed: [] });
    expect(local.snapshot()).toEqual(kept);
  });
});

// The wipe names its databases by literal, to keep the storage modules out of the start-up chunk.
describe("WIPE_DATABASES", () => {
  it.each([
    ["projects", PROJECTS_DATABASE.name],
    ["attachments", ATTACHMENTS_DATABASE.name],
    ["recovery copies", RECOVERY_DATABASE.name],
    ["revisions", REVISIONS_DATABASE.name],
    ["file cache", FILE_CACHE_DATABASE.name],
    ["library cache", LIBRARY_CACHE_DATABASE],
  ])("lists the %s database", (_, name) => {
    expect(WIPE_DATABASES).toContain(name);
  });
});
