// The rear product photo of a type and where its ports sit on it. Only the stored record is read
// here; fetching and caching the photos belongs to the image service.
import { isRecord, type ImageAnchor } from "../model/records";

const ASSET_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const MAX_PORTS = 256;

export interface RearImageAnchors {
  assetId: string;
  aspect: number;
  anchors: Map<string, ImageAnchor>;
}

const isFraction = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 && value <= 1;

/**
 * The rear photo's anchors for the listed port ids, or null when the photo has no valid asset,
 * no aspect, no positions, or none for these ports.
 */
export function rearImageAnchors(images: unknown, portIds: Iterable<string>): RearImageAnchors | null {
  if (!isRecord(images) || !isRecord(images.rear)) return null;
  const { assetId, mapAspect, ports } = images.rear;
  if (typeof assetId !== "string" || !ASSET_ID.test(assetId)) return null;
  if (typeof mapAspect !== "number" || !Number.isFinite(mapAspect) || mapAspect < 0.05 || mapAspect > 20) return null;
  if (!Array.isArray(ports)) return null;
  const wanted = new Set(portIds);
  const seen = new Set<string>();
  const anchors = new Map<string, ImageAnchor>();
  for (const port of ports) {
    if (seen.size >= MAX_PORTS) break;
    if (!isRecord(port) || typeof port.portId !== "string") continue;
    const { portId, x, y } = port;
    if (portId.length < 1 || portId.length > 80 || seen.has(portId) || !isFraction(x) || !isFraction(y)) continue;
    seen.add(portId);
    if (wanted.has(portId)) anchors.set(portId, { x, y, aspect: mapAspect });
  }
  return anchors.size > 0 ? { assetId, aspect: mapAspect, anchors } : null;
}
