// One pass when an editable cloud project opens: the logos, raster backgrounds and inline vector
// entities still kept in the document move to the file service, one upload at a time, each item
// replaced by its file id. A failed item is skipped and stays inline; the next opening tries again.
import { useSyncExternalStore } from "react";
import type { FileKind } from "../cloud/projectFiles";
import { dataUrlToFile } from "../drawing/dataUrl";
import { encodeGeometryFile, GEOMETRY_FILE_NAME, GEOMETRY_FILE_TYPE } from "../drawing/geometryFile";
import type { Drawing } from "../drawing/types";
import { getDrawings, setDrawingGeometryFileId, setDrawingRasterFileId } from "../stores/drawingsStore";
import { pageAttachDeps, type AttachDeps } from "./attachDrawing";

export interface InlineFileMoveProgress {
  status: "idle" | "running" | "done";
  current: number;
  total: number;
}

export interface TitleBlockLogos {
  logoDataUrl?: string | null;
  logoFileId?: string | null;
  customerLogoDataUrl?: string | null;
  customerLogoFileId?: string | null;
}

export interface RackAccessoryLogo {
  id: string;
  logoDataUrl?: string | null;
  logoFileId?: string | null;
}

export interface InlineFileAccessors {
  getTitleBlock(): TitleBlockLogos | null | undefined;
  setTitleBlock(fields: Partial<TitleBlockLogos>): void;
  getRackAccessories(): readonly RackAccessoryLogo[];
  setRackAccessoryStyle(id: string, fields: Partial<RackAccessoryLogo>): void;
}

export interface InlineFileMoveDeps extends AttachDeps {
  getDrawings(): readonly Drawing[];
  setDrawingRasterFileId(id: string, fileId: string): void;
  setDrawingGeometryFileId(id: string, fileId: string): void;
}

export const pageInlineFileMoveDeps: InlineFileMoveDeps = { ...pageAttachDeps, getDrawings, setDrawingRasterFileId, setDrawingGeometryFileId };

let progress: InlineFileMoveProgress = Object.freeze({ status: "idle", current: 0, total: 0 });
const listeners = new Set<() => void>();

function publish(next: InlineFileMoveProgress): void {
  progress = Object.freeze(next);
  for (const listener of listeners) listener();
}

export function getInlineFileMoveProgress(): InlineFileMoveProgress {
  return progress;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The page-wide progress of the pass, re-rendering its user on each change. */
export function useInlineFileMoveProgress(): InlineFileMoveProgress {
  return useSyncExternalStore(subscribe, getInlineFileMoveProgress, getInlineFileMoveProgress);
}

const hasText = (value: unknown): value is string => typeof value === "string" && value !== "";

export async function moveInlineFilesToCloud(accessors: InlineFileAccessors, deps: InlineFileMoveDeps = pageInlineFileMoveDeps): Promise<void> {
  const projectId = deps.cloudProjectId();
  if (projectId === null) return;
  const upload = async (kind: FileKind, file: Blob & { name?: string }) => (await deps.upload(projectId, kind, file)).fileId;
  const tasks: (() => Promise<void>)[] = [];

  const titleBlock = accessors.getTitleBlock() ?? {};
  const { logoDataUrl, customerLogoDataUrl } = titleBlock;
  if (hasText(logoDataUrl) && !hasText(titleBlock.logoFileId)) {
    tasks.push(async () => {
      const fileId = await upload("project_logo", await dataUrlToFile(logoDataUrl, null, "logo"));
      accessors.setTitleBlock({ logoDataUrl: null, logoFileId: fileId });
    });
  }
  if (hasText(customerLogoDataUrl) && !hasText(titleBlock.customerLogoFileId)) {
    tasks.push(async () => {
      const fileId = await upload("project_logo", await dataUrlToFile(customerLogoDataUrl, null, "customer-logo"));
      accessors.setTitleBlock({ customerLogoDataUrl: null, customerLogoFileId: fileId });
    });
  }
  for (const accessory of accessors.getRackAccessories()) {
    const { id, logoDataUrl: dataUrl } = accessory;
    if (!hasText(dataUrl) || hasText(accessory.logoFileId)) continue;
    tasks.push(async () => {
      const fileId = await upload("project_logo", await dataUrlToFile(dataUrl, null, "accessory-logo"));
      accessors.setRackAccessoryStyle(id, { logoDataUrl: null, logoFileId: fileId });
    });
  }
  for (const drawing of deps.getDrawings()) {
    const raster = drawing.rasterBackground;
    if (raster && hasText(raster.dataUrl) && !hasText(drawing.rasterFileId)) {
      tasks.push(async () => {
        const fileId = await upload("drawing_raster", await dataUrlToFile(raster.dataUrl, raster.mimeType, raster.fileName));
        deps.setDrawingRasterFileId(drawing.id, fileId);
      });
    }
    const entities = drawing.vectorEntities;
    if (Array.isArray(entities) && entities.length > 0 && !hasText(drawing.geometryFileId)) {
      tasks.push(async () => {
        const { blob } = await encodeGeometryFile(entities);
        const fileId = await upload("drawing_geometry", new File([blob], GEOMETRY_FILE_NAME, { type: GEOMETRY_FILE_TYPE }));
        deps.setDrawingGeometryFileId(drawing.id, fileId);
      });
    }
  }
  if (tasks.length === 0) return;

  publish({ status: "running", current: 0, total: tasks.length });
  for (let i = 0; i < tasks.length; i += 1) {
    publish({ status: "running", current: i + 1, total: tasks.length });
    try {
      await tasks[i]!();
    } catch (error) {
      console.warn("[drawings] an inline file stays inline", error);
    }
  }
  publish({ ...progress, status: "done" });
}
