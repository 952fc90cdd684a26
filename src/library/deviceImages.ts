// The product photos of a library type as its record stores them: the asset ids of the front and
// rear photos, and where the type's ports sit on the rear one. Every read and write goes through
// `normalizeLibraryImages`; fetching and caching the photos belongs to the image service.
import { isRecord, type AnyRecord, type ImageAnchor } from "../model/records";

const ASSET_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
export const MAX_IMAGE_PORTS = 256;
const MIN_ASPECT = 0.05;
const MAX_ASPECT = 20;

export interface ImagePortPosition {
  portId: string;
  x: number;
  y: number;
}

export interface LibraryImages {
  front?: { assetId: string };
  rear?: { assetId: string; mapAspect?: number; ports?: ImagePortPosition[] };
}

export type ImageSlot = "front" | "rear";

export interface RearImageAnchors {
  assetId: string;
  aspect: number;
  anchors: Map<string, ImageAnchor>;
}

/** A lower-case UUID: the only asset ids the file service gives out. */
export const isImageAssetId = (value: unknown): value is string => typeof value === "string" && ASSET_ID.test(value);

const isFraction = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 && value <= 1;

const isAspect = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value) && value >= MIN_ASPECT && value <= MAX_ASPECT;

function normalizePorts(ports: unknown): ImagePortPosition[] {
  if (!Array.isArray(ports)) return [];
  const seen = new Set<string>();
  const out: ImagePortPosition[] = [];
  for (const port of ports) {
    if (out.length >= MAX_IMAGE_PORTS) break;
    if (!isRecord(port)) continue;
    const { portId, x, y } = port;
    if (typeof portId !== "string" || portId.length < 1 || portId.length > 80 || seen.has(portId)) continue;
    if (!isFraction(x) || !isFraction(y)) continue;
    seen.add(portId);
    out.push({ portId, x, y });
  }
  return out;
}

/** The record as it may be stored, or undefined when nothing valid is left of it. */
export function normalizeLibraryImages(value: unknown): LibraryImages | undefined {
  if (!isRecord(value) || Array.isArray(value)) return undefined;
  const out: LibraryImages = {};
  if (isRecord(value.front) && isImageAssetId(value.front.assetId)) out.front = { assetId: value.front.assetId };
  if (isRecord(value.rear) && isImageAssetId(value.rear.assetId)) {
    const rear: NonNullable<LibraryImages["rear"]> = { assetId: value.rear.assetId };
    if (isAspect(value.rear.mapAspect)) {
      rear.mapAspect = value.rear.mapAspect;
      const ports = normalizePorts(value.rear.ports);
      if (ports.length > 0) rear.ports = ports;
    }
    out.rear = rear;
  }
  return out.front || out.rear ? out : undefined;
}

/** The asset ids of the record: front, then rear. */
export function imageAssetIds(value: unknown): string[] {
  const images = normalizeLibraryImages(value);
  return [images?.front?.assetId, images?.rear?.assetId].filter((id): id is string => id !== undefined);
}

/** The photo that stands for the type: the front one, else the rear one. */
export function primaryImageAssetId(value: unknown): string | null {
  return imageAssetIds(value)[0] ?? null;
}

/**
 * The rear photo's anchors for the listed port ids, or null when the photo has no aspect, no
 * positions, or none for these ports.
 */
export function rearImageAnchors(images: unknown, portIds: Iterable<string>): RearImageAnchors | null {
  const rear = normalizeLibraryImages(images)?.rear;
  if (!rear || rear.mapAspect === undefined || !rear.ports) return null;
  const wanted = new Set(portIds);
  const anchors = new Map<string, ImageAnchor>();
  for (const { portId, x, y } of rear.ports) {
    if (wanted.has(portId)) anchors.set(portId, { x, y, aspect: rear.mapAspect });
  }
  return anchors.size > 0 ? { assetId: rear.assetId, aspect: rear.mapAspect, anchors } : null;
}

/**
 * The entry's data without product photos (also inside a history entry's snapshot), for an entry
 * the server refused because of them; the same object when there was none to remove.
 */
export function stripLibraryImages(data: AnyRecord): AnyRecord {
  let out = data;
  if ("images" in out) {
    out = { ...out };
    delete out.images;
  }
  if (isRecord(out.snapshot) && "images" in out.snapshot) {
    const snapshot = { ...out.snapshot };
    delete snapshot.images;
    out = { ...out, snapshot };
  }
  return out;
}
