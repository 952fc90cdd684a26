// Spans of a cable drawn apart (stretches to be laid are dashed, a differing physical type gets
// an underlay) and the markers at segment bounds. The ranges themselves are the segment module's.
import type { Point } from "../model/records";
import { normalizeSegments, segmentRanges, type SegmentBase } from "../utils/cableSegments";
import { pathText } from "./pathText";
import { pointAtFraction, subPolyline } from "./polyline";
import type { RenderSegment, SegmentMarker, SpanStyle } from "./types";

const EPS = 1e-9;
const TO_BE_LAID: SpanStyle = { key: "da_posare", dash: "2 2" };
const PLAIN: SpanStyle = { key: "normal", dash: null };

function baseTypeId(base: SegmentBase): string | null {
  return typeof base.physicalCableTypeId === "string" && base.physicalCableTypeId !== "" ? base.physicalCableTypeId : null;
}

/** The spans to draw separately, or null when the cable draws as one. */
export function renderSegments(base: SegmentBase, segments: unknown, points: readonly Point[], hops: readonly Point[]): RenderSegment[] | null {
  const ranges = segmentRanges(base, segments);
  if (ranges.length <= 1) return null;
  const ownType = baseTypeId(base);
  const spans = ranges.map((range) => ({
    range,
    style: range.installStatus === "da_posare" ? TO_BE_LAID : PLAIN,
    differs: range.physicalCableTypeId !== ownType,
  }));
  const first = spans[0]!;
  if (spans.every((span) => span.style.key === first.style.key && span.differs === first.differs)) return null;
  return spans
    .filter(({ range }) => range.endFraction - range.startFraction > EPS)
    .map(({ range, style, differs }) => {
      const part = subPolyline(points, range.startFraction, range.endFraction);
      return {
        points: part,
        d: pathText(part, hops),
        startFraction: range.startFraction,
        endFraction: range.endFraction,
        installStatus: range.installStatus,
        physicalCableTypeId: range.physicalCableTypeId,
        physicalTypeDiffers: differs,
        style,
      };
    });
}

/** A marker at each distinct segment bound, in order along the cable. */
export function segmentMarkers(segments: unknown, points: readonly Point[]): SegmentMarker[] {
  const bounds: number[] = [];
  for (const segment of normalizeSegments(segments).segments) bounds.push(segment.startFraction, segment.endFraction);
  bounds.sort((a, b) => a - b);
  const markers: SegmentMarker[] = [];
  for (const fraction of bounds) {
    if (markers.length > 0 && fraction - markers[markers.length - 1]!.fraction < EPS) continue;
    const at = pointAtFraction(points, fraction);
    markers.push({ fraction, x: at.x, y: at.y });
  }
  return markers;
}
