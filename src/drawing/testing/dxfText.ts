// DXF drawings written by the tests themselves: a LAYER table, blocks and entities, each group as
// two lines (code, value) as AutoCAD writes them.
type XY = readonly [number, number];

export interface DxfLayerSpec {
  name: string;
  color?: number;
}

export type DxfEntitySpec =
  | { type: "LINE"; layer?: string; from: XY; to: XY }
  | { type: "CIRCLE"; layer?: string; center: XY; r: number }
  | { type: "ARC"; layer?: string; center: XY; r: number; start: number; end: number; extrusionZ?: number }
  | { type: "LWPOLYLINE" | "POLYLINE"; layer?: string; points: XY[]; closed?: boolean; extrusionZ?: number }
  | { type: "TEXT"; layer?: string; at: XY; text: string; height?: number; rotation?: number }
  | { type: "MTEXT"; layer?: string; at: XY; parts: string[]; height?: number; rotation?: number }
  | { type: "INSERT"; layer?: string; block: string; at?: XY; sx?: number; sy?: number; rotation?: number; extrusionZ?: number }
  | { type: "SPLINE"; layer?: string };

export interface DxfBlockSpec {
  name: string;
  base?: XY;
  entities: DxfEntitySpec[];
}

export interface DxfSpec {
  layers?: DxfLayerSpec[];
  blocks?: DxfBlockSpec[];
  entities: DxfEntitySpec[];
}

const g = (code: number, value: string | number) => `${code}\n${value}\n`;
const xy = (code: number, [x, y]: XY) => g(code, x) + g(code + 10, y) + g(code + 20, 0);
const layerOf = (spec: { layer?: string }) => (spec.layer === undefined ? "" : g(8, spec.layer));
const extrusion = (z: number | undefined) => (z === undefined ? "" : g(210, 0) + g(220, 0) + g(230, z));

export function dxfEntity(spec: DxfEntitySpec): string {
  switch (spec.type) {
    case "LINE":
      return g(0, "LINE") + layerOf(spec) + xy(10, spec.from) + xy(11, spec.to);
    case "CIRCLE":
      return g(0, "CIRCLE") + layerOf(spec) + xy(10, spec.center) + g(40, spec.r);
    case "ARC":
      return g(0, "ARC") + layerOf(spec) + xy(10, spec.center) + g(40, spec.r) + g(50, spec.start) + g(51, spec.end) + extrusion(spec.extrusionZ);
    case "LWPOLYLINE":
      return (
        g(0, "LWPOLYLINE") +
        layerOf(spec) +
        g(90, spec.points.length) +
        g(70, spec.closed ? 1 : 0) +
        extrusion(spec.extrusionZ) +
        spec.points.map(([x, y]) => g(10, x) + g(20, y)).join("")
      );
    case "POLYLINE":
      return (
        g(0, "POLYLINE") +
        layerOf(spec) +
        g(66, 1) +
        g(70, spec.closed ? 1 : 0) +
        extrusion(spec.extrusionZ) +
        spec.points.map((point) => g(0, "VERTEX") + layerOf(spec) + xy(10, point)).join("") +
        g(0, "SEQEND")
      );
    case "TEXT":
      return (
        g(0, "TEXT") +
        layerOf(spec) +
        xy(10, spec.at) +
        (spec.height === undefined ? "" : g(40, spec.height)) +
        g(1, spec.text) +
        (spec.rotation === undefined ? "" : g(50, spec.rotation))
      );
    case "MTEXT":
      return (
        g(0, "MTEXT") +
        layerOf(spec) +
        xy(10, spec.at) +
        (spec.height === undefined ? "" : g(40, spec.height)) +
        spec.parts.slice(0, -1).map((part) => g(3, part)).join("") +
        g(1, spec.parts[spec.parts.length - 1] ?? "") +
        (spec.rotation === undefined ? "" : g(50, spec.rotation))
      );
    case "INSERT":
      return (
        g(0, "INSERT") +
        layerOf(spec) +
        g(2, spec.block) +
        xy(10, spec.at ?? [0, 0]) +
        (spec.sx === undefined ? "" : g(41, spec.sx)) +
        (spec.sy === undefined ? "" : g(42, spec.sy)) +
        (spec.rotation === undefined ? "" : g(50, spec.rotation)) +
        extrusion(spec.extrusionZ)
      );
    case "SPLINE":
      return g(0, "SPLINE") + layerOf(spec) + g(70, 8) + g(71, 3) + g(72, 0) + g(73, 0) + g(74, 0);
  }
}

export function dxfLayerTable(layers: readonly DxfLayerSpec[]): string {
  if (layers.length === 0) return "";
  return (
    g(0, "SECTION") +
    g(2, "TABLES") +
    g(0, "TABLE") +
    g(2, "LAYER") +
    g(70, layers.length) +
    layers.map((layer) => g(0, "LAYER") + g(2, layer.name) + g(70, 0) + g(62, layer.color ?? 7) + g(6, "CONTINUOUS")).join("") +
    g(0, "ENDTAB") +
    g(0, "ENDSEC")
  );
}

export function dxfBlocks(blocks: readonly DxfBlockSpec[]): string {
  if (blocks.length === 0) return "";
  return (
    g(0, "SECTION") +
    g(2, "BLOCKS") +
    blocks.map((block) => g(0, "BLOCK") + g(8, "0") + g(2, block.name) + g(70, 0) + xy(10, block.base ?? [0, 0]) + block.entities.map(dxfEntity).join("") + g(0, "ENDBLK")).join("") +
    g(0, "ENDSEC")
  );
}

export const DXF_ENTITIES_START = g(0, "SECTION") + g(2, "ENTITIES");
export const DXF_END = g(0, "ENDSEC") + g(0, "EOF");

export function dxfText(spec: DxfSpec): string {
  return dxfLayerTable(spec.layers ?? []) + dxfBlocks(spec.blocks ?? []) + DXF_ENTITIES_START + spec.entities.map(dxfEntity).join("") + DXF_END;
}

export function dxfFile(spec: DxfSpec, name = "plan.dxf"): File {
  return new File([dxfText(spec)], name, { type: "" });
}

/** One block of `lines` LINEs inserted `inserts` times: a small file that expands to lines × inserts entities. */
export function insertedBlockDxf(lines: number, inserts: number): string {
  const block: DxfBlockSpec = {
    name: "B",
    entities: Array.from({ length: lines }, (_, i) => ({ type: "LINE" as const, from: [i, 0] as XY, to: [i, 1] as XY })),
  };
  const entities = Array.from({ length: inserts }, (_, i) => ({ type: "INSERT" as const, block: "B", at: [(i % 50) * 1000, Math.floor(i / 50) * 10] as XY }));
  return dxfText({ blocks: [block], entities });
}

/** `count` LINEs of a seeded plan, as text chunks (a whole 155 MB string would not fit every engine). */
export function* seededLineChunks(count: number, seed = 1, chunkLines = 20_000, extent = 100_000): Generator<string> {
  let state = seed >>> 0 || 1;
  const random = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 4294967296;
  };
  for (let done = 0; done < count; done += chunkLines) {
    let text = done === 0 ? DXF_ENTITIES_START : "";
    const end = Math.min(count, done + chunkLines);
    for (let i = done; i < end; i += 1) {
      const x = random() * extent;
      const y = random() * extent;
      const length = 20 + random() * 200;
      const angle = random() * Math.PI * 2;
      text += dxfEntity({
        type: "LINE",
        layer: `L${i % 40}`,
        from: [Math.round(x * 1000) / 1000, Math.round(y * 1000) / 1000],
        to: [Math.round((x + Math.cos(angle) * length) * 1000) / 1000, Math.round((y + Math.sin(angle) * length) * 1000) / 1000],
      });
    }
    if (end >= count) text += DXF_END;
    yield text;
  }
}
