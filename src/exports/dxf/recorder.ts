// Drawing first in content units, then fitting: a sink that keeps the entities and writes them
// again scaled and moved onto the sheet.
import { cleanLayerName, offsetSink, scaledSink, type DxfSink, type TextAlign, type Transform, type Vertex } from "./writer";

type Entity =
  | { kind: "line"; layer: string; x1: number; y1: number; x2: number; y2: number }
  | { kind: "polyline"; layer: string; points: Vertex[]; closed: boolean; linetype?: string }
  | { kind: "circle"; layer: string; x: number; y: number; radius: number }
  | { kind: "text"; layer: string; x: number; y: number; height: number; text: string; rotation: number; align: TextAlign };

export class DxfRecorder implements DxfSink {
  readonly entities: Entity[] = [];
  readonly #layers: [string, string][] = [];

  layer(name: string, color: string): string {
    const cleaned = cleanLayerName(name);
    this.#layers.push([cleaned, color]);
    return cleaned;
  }

  line(layer: string, x1: number, y1: number, x2: number, y2: number): void {
    this.entities.push({ kind: "line", layer, x1: x1, y1: y1, x2: x2, y2: y2 });
  }

  polyline(layer: string, points: readonly Vertex[], closed = false, linetype?: string): void {
    this.entities.push({ kind: "polyline", layer, points: points.map((p) => ({ ...p })), closed, linetype });
  }

  circle(layer: string, x: number, y: number, radius: number): void {
    this.entities.push({ kind: "circle", layer, x: x, y: y, radius });
  }

  text(layer: string, x: number, y: number, height: number, text: string, rotation = 0, align: TextAlign = 0): void {
    this.entities.push({ kind: "text", layer, x: x, y: y, height, text, rotation, align });
  }

  offset(dx: number, dy: number): DxfSink {
    return offsetSink(this, dx, dy);
  }

  transformed(transform: Transform): DxfSink {
    return scaledSink(this, transform);
  }

  /** Writes everything into `sink`, scaled by `scale` about the origin and then moved by (x, y); once. */
  replay(sink: DxfSink, scale: number, x: number, y: number): void {
    for (const [name, color] of this.#layers) sink.layer(name, color);
    const px = (value: number) => x + value * scale;
    const py = (value: number) => y + value * scale;
    for (const entity of this.entities) {
      switch (entity.kind) {
        case "line":
          sink.line(entity.layer, px(entity.x1), py(entity.y1), px(entity.x2), py(entity.y2));
          break;
        case "polyline":
          // The recorded copies are moved in place: a recorder is replayed once.
          for (const point of entity.points) {
            point.x = px(point.x);
            point.y = py(point.y);
          }
          sink.polyline(entity.layer, entity.points, entity.closed, entity.linetype);
          break;
        case "circle":
          sink.circle(entity.layer, px(entity.x), py(entity.y), entity.radius * scale);
          break;
        case "text":
          sink.text(entity.layer, px(entity.x), py(entity.y), entity.height * scale, entity.text, entity.rotation, entity.align);
          break;
      }
    }
  }
}
