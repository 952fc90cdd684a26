// Project files through the page's file-service client and its cache, against the stand-in's
// file service: a round trip byte for byte, and the refusals the page must report.
import { IDBFactory } from "fake-indexeddb";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { signOut } from "../../../../src/accounts/authService";
import { createCloudProject } from "../../../../src/cloud/cloudProjects";
import {
  createProjectFiles,
  downloadProjectFile,
  FileStoreError,
  pageProjectFileDeps,
  uploadProjectFile,
} from "../../../../src/cloud/projectFiles";
import { emptyProjectBundle } from "../../../../src/model/bundle";
import { setDatabaseFactory } from "../../../../src/storage/database";
import { FILE_CACHE_DATABASE, getCachedFileEntry } from "../../../../src/storage/fileCache";
import { readRecords } from "../../../../src/storage/testing/databases";
import { failure, signUpOnPage } from "./pageHarness";

// Every byte value, and then some, so that no text conversion on the way goes unnoticed.
const bytes = new Uint8Array(70_000).map((_, i) => (i * 7 + (i >> 8)) & 0xff);
const drawing = () => new File([bytes], "pianta.dwg", { type: "image/vnd.dwg" });

/** A new, empty cache: what another device of the same account has. */
const freshCache = () => setDatabaseFactory(new IDBFactory());

let projectId: string;

beforeAll(async () => {
  await signUpOnPage("page-files");
  projectId = (await createCloudProject("Con file", emptyProjectBundle())).id;
});

beforeEach(freshCache);

describe("project files through the page", () => {
  it("downloads an uploaded file byte for byte, once per device", async () => {
    const { fileId, objectKey } = await uploadProjectFile(projectId, "drawing_source", drawing());
    expect(objectKey).toBe(`projects/${projectId}/${fileId}`);
    expect((await getCachedFileEntry(fileId))?.contentHash).toMatch(/^[0-9a-f]{64}$/);
    expect((await downloadProjectFile(fileId))?.fromCache).toBe(true);

    freshCache();
    const downloaded = await downloadProjectFile(fileId);
    expect(downloaded?.fromCache).toBe(false);
    expect(downloaded?.blob.type).toBe("image/vnd.dwg");
    expect(new Uint8Array(await downloaded!.blob.arrayBuffer())).toEqual(bytes);
    expect((await downloadProjectFile(fileId))?.fromCache).toBe(true);
  });

  it("refuses a finalize whose hash does not match the bytes, and keeps nothing", async () => {
    const tampered = createProjectFiles({ ...pageProjectFileDeps, digest: async () => "0".repeat(64) });
    const error = await failure(tampered.uploadProjectFile(projectId, "drawing_raster", drawing()));
    expect(error).toBeInstanceOf(FileStoreError);
    expect(error.status).toBe(400);
    expect(error.message).not.toBe("");
    expect(await readRecords(FILE_CACHE_DATABASE, "files")).toEqual([]);
    const { fileId } = await uploadProjectFile(projectId, "drawing_raster", drawing());
    freshCache();
    expect(await downloadProjectFile(fileId)).not.toBeNull();
  });

  it("refuses another account's files, and everything once signed out", async () => {
    const { fileId } = await uploadProjectFile(projectId, "project_logo", new File([bytes.slice(0, 100)], "logo.png", { type: "image/png" }));
    await signUpOnPage("page-files-stranger");
    freshCache();
    expect(await downloadProjectFile(fileId)).toBeNull();
    expect(await failure(uploadProjectFile(projectId, "project_logo", drawing()))).toMatchObject({ name: "FileStoreError", status: 404 });

    await signOut();
    expect(await failure(uploadProjectFile(projectId, "project_logo", drawing()))).toMatchObject({
      status: 401,
      message: "Accedi per gestire i file del progetto.",
    });
    expect(await downloadProjectFile(fileId)).toBeNull();
  });
});
