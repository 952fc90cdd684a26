// A new drawing of a cloud project keeps its files in the file service: a DWG goes up for
// conversion (its upload failing fails the import), a raster background and the vector entities
// go up as files (their upload failing leaves them inline). Unlinked projects keep everything
// inline.
import type { FileKind } from "../cloud/projectFiles";
import { uploadProjectFile } from "../cloud/projectFiles";
import { dataUrlToFile } from "../drawing/dataUrl";
import { encodeGeometryFile, GEOMETRY_FILE_NAME, GEOMETRY_FILE_TYPE } from "../drawing/geometryFile";
import type { Drawing } from "../drawing/types";
import { currentCloudProjectId } from "./cloudLink";

export interface AttachDeps {
  cloudProjectId(): string | null;
  upload(projectId: string, fileKind: FileKind, file: Blob & { name?: string }): Promise<{ fileId: string }>;
}

export const pageAttachDeps: AttachDeps = { cloudProjectId: currentCloudProjectId, upload: uploadProjectFile };

/** The geometry step: the entities as a geometry file, or the drawing unchanged when there are none or the upload fails. */
export async function attachGeometry(drawing: Drawing, projectId: string, deps: AttachDeps = pageAttachDeps): Promise<Drawing> {
  if (!Array.isArray(drawing.vectorEntities) || drawing.vectorEntities.length === 0) return drawing;
  try {
    const { blob } = await encodeGeometryFile(drawing.vectorEntities);
    const { fileId } = await deps.upload(projectId, "drawing_geometry", new File([blob], GEOMETRY_FILE_NAME, { type: GEOMETRY_FILE_TYPE }));
    return { ...drawing, vectorEntities: [], geometryFileId: fileId };
  } catch (error) {
    console.warn("[drawings] geometry kept inline", error);
    return drawing;
  }
}

export async function attachDrawingToCloud(
  drawing: Drawing,
  options: { originalFile?: File | null } = {},
  deps: AttachDeps = pageAttachDeps,
): Promise<Drawing> {
  const projectId = deps.cloudProjectId();
  if (projectId === null) return drawing;
  switch (drawing.sourceType) {
    case "dwg": {
      if (!options.originalFile) return drawing;
      const { fileId } = await deps.upload(projectId, "drawing_source", options.originalFile);
      return { ...drawing, sourceFileId: fileId };
    }
    case "image":
    case "pdf": {
      const raster = drawing.rasterBackground;
      if (!raster) return drawing;
      try {
        const file = await dataUrlToFile(raster.dataUrl, raster.mimeType, raster.fileName);
        const { fileId } = await deps.upload(projectId, "drawing_raster", file);
        return { ...drawing, rasterBackground: null, rasterFileId: fileId };
      } catch (error) {
        console.warn("[drawings] raster kept inline", error);
        return drawing;
      }
    }
    case "svg":
    case "dxf":
      return attachGeometry(drawing, projectId, deps);
    default:
      return drawing;
  }
}
