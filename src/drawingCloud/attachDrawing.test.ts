import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FileKind } from "../cloud/projectFiles";
import { createDrawingRecord, normalizeImportResult } from "../drawing/drawingRecord";
import { decodeGeometryBlob } from "../drawing/geometryFile";
import type { Drawing, VectorEntity } from "../drawing/types";
import { installSyncStateSource, type SyncStatus } from "../provider/syncState";
import { beginProjectHydration } from "../stores/projectHydration";
import { addDrawing, getDrawings, setDrawings } from "../stores/drawingsStore";
import { attachDrawingToCloud, type AttachDeps } from "./attachDrawing";
import { currentCloudProjectId } from "./cloudLink";
import { getInlineFileMoveProgress, moveInlineFilesToCloud, pageInlineFileMoveDeps, type InlineFileAccessors } from "./inlineFileMove";

const PNG = "data:image/png;base64,iVBORw0KGgo=";
const entities: VectorEntity[] = [{ kind: "line", layer: "MURI", x1: 0, y1: 0, x2: 10, y2: 5 }];

interface Upload {
  projectId: string;
  kind: FileKind;
  name: string | undefined;
  type: string;
  blob: Blob;
}

/** The file service as the attach sees it: every upload recorded, the ones named in `failing` refused. */
function service(projectId: string | null, failing: string[] = []) {
  const uploads: Upload[] = [];
  const deps: AttachDeps = {
    cloudProjectId: () => projectId,
    async upload(project, kind, file) {
      if (failing.includes(file.name ?? "")) throw new Error("Caricamento su R2 fallito — riprova.");
      uploads.push({ projectId: project, kind, name: file.name, type: file.type, blob: file });
      return { fileId: `file-${uploads.length}` };
    },
  };
  return { uploads, deps };
}

const dxf = (list = entities): Drawing => normalizeImportResult({ sourceType: "dxf", vectorEntities: list, layers: [], fileName: "pianta.dxf" });
const raster = (): Drawing =>
  createDrawingRecord({ sourceType: "image", width: 8, height: 8, name: "foto.png", rasterBackground: { dataUrl: PNG, mimeType: "image/png", fileName: "foto.png" } });
const dwgFile = () => new File(["AC1032 ..."], "pianta.dwg", { type: "image/vnd.dwg" });
const dwg = (): Drawing => normalizeImportResult({ sourceType: "dwg", file: dwgFile(), fileName: "pianta.dwg" });

afterEach(() => vi.restoreAllMocks());

describe("the cloud link", () => {
  it.each<[SyncStatus, string | null, string | null]>([
    ["synced", "cloud-1", "cloud-1"],
    ["dirty", "cloud-1", "cloud-1"],
    ["local-only", "cloud-1", null],
    ["read-only", "cloud-1", null],
    ["synced", null, null],
  ])("a session %s with cloud id %s is linked to %s", (status, cloudProjectId, linked) => {
    const remove = installSyncStateSource({ sessionLocalId: () => "proj-1", syncState: () => ({ status, cloudProjectId, cloudRevision: 1 }) });
    try {
      expect(currentCloudProjectId()).toBe(linked);
    } finally {
      remove();
    }
    expect(currentCloudProjectId()).toBeNull();
  });
});

describe("attachDrawingToCloud", () => {
  it("keeps every drawing of an unlinked project as it is, a DWG without a source file", async () => {
    const { uploads, deps } = service(null);
    for (const drawing of [dwg(), raster(), dxf()]) expect(await attachDrawingToCloud(drawing, { originalFile: dwgFile() }, deps)).toBe(drawing);
    expect(uploads).toEqual([]);
  });

  it("uploads a DWG for conversion, the raster and the entities as files of the linked project", async () => {
    const { uploads, deps } = service("cloud-1");
    const source = await attachDrawingToCloud(dwg(), { originalFile: dwgFile() }, deps);
    expect(source.sourceFileId).toBe("file-1");
    expect(await attachDrawingToCloud(dwg(), {}, deps)).toMatchObject({ sourceFileId: null });
    const image = await attachDrawingToCloud(raster(), {}, deps);
    expect(image).toMatchObject({ rasterBackground: null, rasterFileId: "file-2" });
    const vector = await attachDrawingToCloud(dxf(), {}, deps);
    expect(vector).toMatchObject({ vectorEntities: [], geometryFileId: "file-3" });
    expect(uploads.map(({ projectId, kind, name, type }) => [projectId, kind, name, type])).toEqual([
      ["cloud-1", "drawing_source", "pianta.dwg", "image/vnd.dwg"],
      ["cloud-1", "drawing_raster", "foto.png", "image/png"],
      ["cloud-1", "drawing_geometry", "geometry.json.gz", "application/json"],
    ]);
    expect((await decodeGeometryBlob(uploads[2]!.blob)).envelope.entities).toEqual(dxf().vectorEntities);
  });

  it("uploads no DXF without entities, fails with a DWG's upload and keeps raster and entities inline when theirs fail", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { uploads, deps } = service("cloud-1", ["pianta.dwg", "foto.png", "geometry.json.gz"]);
    const empty = dxf([]);
    expect(await attachDrawingToCloud(empty, {}, deps)).toBe(empty);
    await expect(attachDrawingToCloud(dwg(), { originalFile: dwgFile() }, deps)).rejects.toThrow("Caricamento su R2 fallito — riprova.");
    const image = raster();
    expect(await attachDrawingToCloud(image, {}, deps)).toBe(image);
    const vector = dxf();
    expect(await attachDrawingToCloud(vector, {}, deps)).toBe(vector);
    expect(uploads).toEqual([]);
  });
});

describe("moveInlineFilesToCloud", () => {
  beforeEach(() => {
    beginProjectHydration("proj-inline");
    setDrawings([]);
  });

  function accessors() {
    const titleBlock = { logoDataUrl: PNG, logoFileId: null as string | null, customerLogoDataUrl: PNG, customerLogoFileId: null as string | null };
    const accessories = [
      { id: "acc-1", logoDataUrl: PNG, logoFileId: null as string | null },
      { id: "acc-2", logoDataUrl: PNG, logoFileId: "already" },
      { id: "acc-3", logoDataUrl: null, logoFileId: null },
    ];
    const given: InlineFileAccessors = {
      getTitleBlock: () => titleBlock,
      setTitleBlock: (fields) => Object.assign(titleBlock, fields),
      getRackAccessories: () => accessories,
      setRackAccessoryStyle: (id, fields) => Object.assign(accessories.find((accessory) => accessory.id === id)!, fields),
    };
    return { titleBlock, accessories, given };
  }

  it("moves logos, rasters and entities in order, one at a time, skipping a failed one", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const withRaster = addDrawing(raster());
    const withEntities = addDrawing(dxf());
    const { titleBlock, accessories, given } = accessors();
    const { uploads, deps } = service("cloud-1", ["customer-logo"]);
    const seen: string[] = [];
    const progress: string[] = [];
    await moveInlineFilesToCloud(given, {
      ...pageInlineFileMoveDeps,
      cloudProjectId: deps.cloudProjectId,
      async upload(projectId, kind, file) {
        progress.push(`${getInlineFileMoveProgress().current}/${getInlineFileMoveProgress().total}`);
        seen.push(`${kind}:${file.name}:${file.type}`);
        return deps.upload(projectId, kind, file);
      },
    });
    expect(seen).toEqual([
      "project_logo:logo:image/png",
      "project_logo:customer-logo:image/png",
      "project_logo:accessory-logo:image/png",
      "drawing_raster:foto.png:image/png",
      "drawing_geometry:geometry.json.gz:application/json",
    ]);
    expect(progress).toEqual(["1/5", "2/5", "3/5", "4/5", "5/5"]);
    expect(getInlineFileMoveProgress()).toEqual({ status: "done", current: 5, total: 5 });
    expect(uploads).toHaveLength(4);
    expect(titleBlock).toEqual({ logoDataUrl: null, logoFileId: "file-1", customerLogoDataUrl: PNG, customerLogoFileId: null });
    expect(accessories[0]).toEqual({ id: "acc-1", logoDataUrl: null, logoFileId: "file-2" });
    const byId = new Map(getDrawings().map((drawing) => [drawing.id, drawing]));
    expect(byId.get(withRaster)).toMatchObject({ rasterBackground: null, rasterFileId: "file-3" });
    expect(byId.get(withEntities)).toMatchObject({ vectorEntities: [], geometryFileId: "file-4" });
  });

  it("does nothing for an unlinked project, and leaves the progress alone when nothing is inline", async () => {
    const { given } = accessors();
    const before = getInlineFileMoveProgress();
    const { uploads, deps } = service(null);
    await moveInlineFilesToCloud(given, { ...deps, getDrawings, setDrawingRasterFileId: () => undefined, setDrawingGeometryFileId: () => undefined });
    expect(uploads).toEqual([]);
    const nothing = service("cloud-1");
    await moveInlineFilesToCloud(
      { getTitleBlock: () => null, setTitleBlock: () => undefined, getRackAccessories: () => [], setRackAccessoryStyle: () => undefined },
      { ...nothing.deps, getDrawings: () => [], setDrawingRasterFileId: () => undefined, setDrawingGeometryFileId: () => undefined },
    );
    expect(nothing.uploads).toEqual([]);
    expect(getInlineFileMoveProgress()).toBe(before);
  });
});
