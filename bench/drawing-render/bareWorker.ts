// The benchmark's baseline: a bare worker that makes records and the grid from the same packed
// arrays and draws the grid-queried entities, one stroke per colour, with no checkpoints, no
// yields, no deleted or selected sets.
import { entityLayerName } from "../../src/drawing/drawingRecord";
import { traceEntity } from "../../src/drawing/drawEntities";
import { buildEntityGrid, forEachEntryInRect, type EntityGrid } from "../../src/drawing/entityGrid";
import { unpackEntities, type PackedEntities } from "../../src/drawing/entityPacking";
import type { VectorEntity } from "../../src/drawing/types";

const scope = globalThis as unknown as { postMessage(message: unknown, transfer?: Transferable[]): void; onmessage: ((event: MessageEvent) => void) | null };

let entities: VectorEntity[] = [];
let grid: EntityGrid | null = null;

scope.onmessage = (event) => {
  const message = event.data as
    | { type: "init"; entities: PackedEntities; nativeWidth: number; nativeHeight: number }
    | { type: "render"; requestId: number; minX: number; minY: number; maxX: number; maxY: number; canvasWidthPx: number; canvasHeightPx: number; layers: { name: string; color: string }[] };
  if (message.type === "init") {
    entities = unpackEntities(message.entities);
    grid = buildEntityGrid(entities, message.nativeWidth, message.nativeHeight);
    scope.postMessage({ type: "ready" });
    return;
  }
  const colours = new Map(message.layers.map((layer) => [layer.name, layer.color]));
  const groups = new Map<string, VectorEntity[]>();
  if (grid) {
    forEachEntryInRect(grid, message, (index) => {
      const entity = entities[index]!;
      const colour = colours.get(entityLayerName(entity.layer)) ?? "#e2e8f0";
      const group = groups.get(colour);
      if (group) group.push(entity);
      else groups.set(colour, [entity]);
    });
  }
  const canvas = new OffscreenCanvas(message.canvasWidthPx, message.canvasHeightPx);
  const context = canvas.getContext("2d")!;
  const sx = message.canvasWidthPx / (message.maxX - message.minX);
  const sy = message.canvasHeightPx / (message.maxY - message.minY);
  context.setTransform(sx, 0, 0, sy, -message.minX * sx, -message.minY * sy);
  context.lineWidth = 1 / Math.max(sx, sy);
  for (const [colour, group] of groups) {
    context.beginPath();
    for (const entity of group) traceEntity(context, entity);
    context.strokeStyle = colour;
    context.stroke();
  }
  const imageBitmap = canvas.transferToImageBitmap();
  scope.postMessage({ type: "rendered", requestId: message.requestId, imageBitmap }, [imageBitmap]);
};
