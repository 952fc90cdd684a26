// Changing the photos of one type: the slots and the rear port positions, always normalised, and
// an upload into a slot that changes nothing when the account or the library changed meanwhile.
import { normalizeLibraryImages, type ImagePortPosition, type ImageSlot, type LibraryImages } from "../library/deviceImages";
import { canonicalJson } from "./libraryData";

export interface LibraryImagesEditor {
  setSlot(slot: ImageSlot, value: unknown): void;
  remove(slot: ImageSlot): void;
  setRearPorts(ports: readonly ImagePortPosition[]): void;
}

/** Over a read and a write of the type's `images` (undefined when it has none). */
export function libraryImagesEditor(read: () => unknown, write: (images: LibraryImages | undefined) => void): LibraryImagesEditor {
  const change = (apply: (images: LibraryImages) => LibraryImages) => {
    const before = normalizeLibraryImages(read());
    const after = normalizeLibraryImages(apply(structuredClone(before ?? {})));
    if (canonicalJson(before) !== canonicalJson(after)) write(after);
  };
  return {
    setSlot: (slot, value) => change((images) => ({ ...images, [slot]: value })),
    remove: (slot) =>
      change((images) => {
        const rest = { ...images };
        delete rest[slot];
        return rest;
      }),
    setRearPorts: (ports) =>
      change((images) => {
        if (!images.rear) return images;
        const rear = { ...images.rear };
        if (ports.length === 0) delete rear.ports;
        else rear.ports = [...ports];
        return { ...images, rear };
      }),
  };
}

export interface UploadTarget {
  owner(): string | null;
  scope(): string | null;
}

export type UploadOutcome = "applied" | "stale";

/**
 * Prepares and uploads `file` into a slot of the type the editor writes. When the account or the
 * library changed while either step ran, the photo went to a library that is no longer the
 * type's: nothing is written (`stale`).
 */
export async function uploadLibraryImage(
  slot: ImageSlot,
  file: Blob,
  target: UploadTarget,
  prepare: (file: Blob) => Promise<Blob>,
  upload: (scope: string, file: Blob) => Promise<{ assetId: string; widthPx: number; heightPx: number }>,
  editor: LibraryImagesEditor,
): Promise<UploadOutcome> {
  const owner = target.owner();
  const scope = target.scope();
  const unchanged = () => target.owner() === owner && target.scope() === scope;
  if (owner === null || scope === null) return "stale";
  const prepared = await prepare(file);
  if (!unchanged()) return "stale";
  const answer = await upload(scope, prepared);
  if (!unchanged()) return "stale";
  editor.setSlot(slot, slot === "front" ? { assetId: answer.assetId } : { assetId: answer.assetId, mapAspect: answer.widthPx / answer.heightPx });
  return "applied";
}
