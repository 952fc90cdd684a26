// Applying a revision alignment: what is placed on the source drawing moves onto the target as one
// project action. The project takes the action first (it answers whether it did: a user without
// the edit right is refused); only then are the four catalog stores written, so a refusal changes
// nothing anywhere and an accepted alignment is one undo step for devices, cables and stores alike.
import {
  alignmentSnapshots,
  buildAlignmentUpdates,
  type AlignmentCategory,
  type AlignmentUpdates,
  type SimilarityTransform,
} from "../drawing/alignment";
import { getDrawings } from "../stores/drawingsStore";
import { applyLayoutGeometry, getCableRoutes, getJunctions, getLayoutFloors, getLayoutZones } from "../stores/layoutStores";
import type { LayoutApi } from "./api";

export interface RevisionAlignmentRequest {
  sourceDrawingId: string;
  targetDrawingId: string;
  transform: SimilarityTransform;
  selectedCategories: readonly AlignmentCategory[];
}

/** The updates as the project and the stores stand now. */
export function revisionAlignmentUpdates(api: Pick<LayoutApi, "devices" | "connections">, request: RevisionAlignmentRequest): AlignmentUpdates {
  return buildAlignmentUpdates({
    ...request,
    devices: api.devices,
    connections: api.connections,
    zones: getLayoutZones(),
    floors: getLayoutFloors(),
    routes: getCableRoutes(),
    junctions: getJunctions(),
  });
}

export type RevisionAlignmentOutcome = "applied" | "missing-drawing" | "refused";

export function applyRevisionAlignment(api: LayoutApi, request: RevisionAlignmentRequest): RevisionAlignmentOutcome {
  const ids = new Set(getDrawings().map((drawing) => drawing.id));
  if (!ids.has(request.sourceDrawingId) || !ids.has(request.targetDrawingId)) return "missing-drawing";
  const updates = revisionAlignmentUpdates(api, request);
  const lists = [updates.deviceUpdates, updates.connectionUpdates, updates.zoneUpdates, updates.floorUpdates, updates.routeUpdates, updates.junctionUpdates];
  // Nothing placed on the source: nothing to move, and no empty step in the history.
  if (lists.every((list) => list.length === 0)) return "applied";
  const { nonReducerBefore, nonReducerAfter } = alignmentSnapshots(updates, {
    zones: getLayoutZones(),
    floors: getLayoutFloors(),
    routes: getCableRoutes(),
    junctions: getJunctions(),
  });
  if (!api.applyDrawingRevisionAlignment(updates.deviceUpdates, updates.connectionUpdates, nonReducerBefore, nonReducerAfter)) return "refused";
  applyLayoutGeometry(nonReducerAfter);
  return "applied";
}
