import { describe, expect, it, vi } from "vitest";
import { findDrawingImporter, importDrawingFile } from "./drawingImporters";
import { drawingImportRoad } from "./drawingFiles";
import { DXF_MAX_BYTES, DxfLimitError, DxfSizeLimitError, LOCAL_DXF_MAX_UNITS, parseDxfFile } from "./dxfImport";
import { dxfFile, dxfText, insertedBlockDxf, type DxfBlockSpec, type DxfEntitySpec } from "./testing/dxfText";
import type { ArcEntity, VectorEntity } from "./types";

const TURN = 2 * Math.PI;
const angle = (value: number) => ((value % TURN) + TURN) % TURN;

async function parsed(entities: DxfEntitySpec[], options: { blocks?: DxfBlockSpec[]; maxUnits?: number } = {}) {
  return parseDxfFile(dxfFile({ entities, blocks: options.blocks }), { maxUnits: options.maxUnits });
}

function failure(promise: Promise<unknown>): Promise<unknown> {
  return promise.then(
    () => {
      throw new Error("expected a failure");
    },
    (error: unknown) => error,
  );
}

describe("the dispatcher", () => {
  it.each([
    ["plan.DXF", "", "dxf"],
    ["scan", "image/png", "image"],
    ["sketch", "image/svg+xml", "svg"],
    ["pianta.dwg", "application/octet-stream", "dwg"],
    ["notes.txt", "text/plain", null],
  ])("%s of type %s goes to %s", (name, type, key) => {
    expect(findDrawingImporter({ name, type })?.key ?? null).toBe(key);
  });

  it("refuses an unsupported file naming it", async () => {
    const error = await failure(importDrawingFile(new File(["x"], "notes.txt", { type: "text/plain" })));
    expect((error as Error).message).toBe(
      'Formato non supportato: "notes.txt". Formati importabili: immagini PNG/JPG, PDF, SVG, DXF, DWG (convertito automaticamente in background).',
    );
  });

  it("makes a DWG a 100 × 100 placeholder without reading it, and routes chosen files", async () => {
    const file = new File(["AC1032"], "pianta.dwg");
    const spy = vi.spyOn(file, "arrayBuffer");
    const drawing = await importDrawingFile(file);
    expect(drawing).toMatchObject({ sourceType: "dwg", name: "pianta.dwg", width: 100, height: 100, layers: [], vectorEntities: [] });
    expect(spy).not.toHaveBeenCalled();
    expect(drawingImportRoad({ name: "a.PDF", type: "" }, false)).toBe("pdf-dialog");
    expect(drawingImportRoad({ name: "a.dwg", type: "" }, true)).toBe("dwg-dialog");
    expect(drawingImportRoad({ name: "a.dwg", type: "" }, false)).toBe("direct");
    expect(drawingImportRoad({ name: "a.dxf", type: "" }, true)).toBe("direct");
  });
});

describe("DXF entities", () => {
  it("normalises a LINE from (0, 0) to (10, 5) to (1, 6)–(11, 1) in a 12 × 7 drawing", async () => {
    const drawing = await importDrawingFile(dxfFile({ entities: [{ type: "LINE", from: [0, 0], to: [10, 5] }] }));
    expect(drawing).toMatchObject({ sourceType: "dxf", name: "plan.dxf", width: 12, height: 7 });
    expect(drawing.vectorEntities).toEqual([{ kind: "line", layer: "0", x1: 1, y1: 6, x2: 11, y2: 1 }]);
  });

  it("turns an ARC of 0° to 90° into −π/2 … 0, and a TEXT's rotation and height as the file says", async () => {
    const { vectorEntities } = await parsed([
      { type: "ARC", layer: "A", center: [0, 0], r: 2, start: 0, end: 90 },
      { type: "TEXT", at: [1, 2], text: "Sala", rotation: 30 },
    ]);
    const arc = vectorEntities[0] as ArcEntity;
    expect(arc.startAngle).toBeCloseTo(-Math.PI / 2, 12);
    expect(arc.endAngle).toBe(0);
    expect(vectorEntities[1]).toEqual({ kind: "text", layer: "0", x: 1, y: -2, value: "Sala", height: 2.5, rotation: -30 });
  });

  it.each([
    ["an LWPOLYLINE of 3 vertices", [[0, 0], [1, 0], [1, 1]], 4, 1],
    ["an LWPOLYLINE of 1 vertex", [[0, 0]], 2, 0],
  ] as const)("charges %s 1 + its vertices", async (_name, points, cost, made) => {
    const entities: DxfEntitySpec[] = [{ type: "LWPOLYLINE", points: points.map(([x, y]) => [x, y] as const), closed: true }];
    expect((await parsed(entities, { maxUnits: cost })).vectorEntities).toHaveLength(made);
    expect(await failure(parsed(entities, { maxUnits: cost - 1 }))).toBeInstanceOf(DxfLimitError);
  });

  it("joins MTEXT groups 3 then 1 (values trimmed, as the reader gives them) and keeps POLYLINE vertices and its closed flag", async () => {
    const { vectorEntities } = await parsed([
      { type: "MTEXT", at: [0, 0], parts: ["Prima", "seconda", "fine"], height: 4 },
      { type: "POLYLINE", points: [[0, 0], [2, 0], [2, 2]], closed: true },
    ]);
    expect(vectorEntities[0]).toMatchObject({ kind: "text", value: "Primasecondafine", height: 4, rotation: 0 });
    expect(vectorEntities[1]).toEqual({ kind: "polyline", layer: "0", points: [{ x: 0, y: 0 }, { x: 2, y: 0 }, { x: 2, y: -2 }], closed: true });
  });

  it("lists number-named layers first and hides those with a negative colour", async () => {
    const text = dxfText({
      layers: [{ name: "10" }, { name: "WALLS" }, { name: "2" }, { name: "HIDDEN", color: -7 }],
      entities: [{ type: "LINE", layer: "WALLS", from: [0, 0], to: [1, 1] }],
    });
    const { layers } = await parseDxfFile(new File([text], "plan.dxf"));
    expect(layers.map((layer) => [layer.name, layer.visible, layer.color])).toEqual([
      ["2", true, "#38bdf8"],
      ["10", true, "#f472b6"],
      ["WALLS", true, "#facc15"],
      ["HIDDEN", false, "#4ade80"],
    ]);
  });

  it("skips SPLINEs and INSERTs nested in a block, charging nothing for them", async () => {
    const blocks: DxfBlockSpec[] = [
      { name: "INNER", entities: [{ type: "LINE", from: [0, 0], to: [1, 0] }] },
      { name: "OUTER", entities: [{ type: "INSERT", block: "INNER" }, { type: "LINE", layer: "", from: [0, 0], to: [0, 1] }] },
    ];
    const { vectorEntities } = await parsed([{ type: "SPLINE" }, { type: "INSERT", layer: "DOORS", block: "OUTER" }], { blocks, maxUnits: 1 });
    expect(vectorEntities).toEqual([{ kind: "line", layer: "DOORS", x1: 0, y1: 0, x2: 0, y2: -1 }]);
  });

  it("drops entities with a non-finite number before sizing the drawing", async () => {
    const text = dxfText({ entities: [{ type: "LINE", from: [0, 0], to: [10, 5] }, { type: "LINE", from: [0, 0], to: [3, 3] }] }).replace("11\n3\n", "11\nnan\n");
    const drawing = await importDrawingFile(new File([text], "plan.dxf"));
    expect(drawing.vectorEntities).toHaveLength(1);
    expect([drawing.width, drawing.height]).toEqual([12, 7]);
  });
});

describe("the work budget and the size cap", () => {
  // Two million entities read twice: seconds on a quiet machine, a minute and more on a busy one.
  it("passes a 1,000-line block inserted 2,000 times and refuses it inserted 2,001 times, with the text", async () => {
    const passed = await importDrawingFile(new File([insertedBlockDxf(1000, 2000)], "blocchi.dxf"));
    expect(passed.vectorEntities).toHaveLength(LOCAL_DXF_MAX_UNITS);
    const error = await failure(importDrawingFile(new File([insertedBlockDxf(1000, 2001)], "blocchi.dxf")));
    expect(error).toBeInstanceOf(DxfLimitError);
    expect((error as DxfLimitError).code).toBe("limit_expansion");
    expect((error as Error).message).toBe('Il disegno "blocchi.dxf" contiene troppi oggetti per essere importato (oltre 2000000).');
  }, 300_000);

  it("refuses a file over 192 MiB without reading it", async () => {
    const read = vi.fn();
    const huge = { name: "enorme.dxf", type: "", size: DXF_MAX_BYTES + 1, text: read, arrayBuffer: read, stream: read } as unknown as File;
    const error = await failure(importDrawingFile(huge));
    expect(error).toBeInstanceOf(DxfSizeLimitError);
    expect((error as DxfSizeLimitError).code).toBe("limit_output");
    expect((error as Error).message).toBe('Il file DXF "enorme.dxf" è troppo grande per essere importato (oltre 192 MB).');
    expect(read).not.toHaveBeenCalled();
  });
});

describe("block inserts", () => {
  // A block whose base point is (10, 10): a line along X from it, a quarter arc and a circle
  // beside it, and a text at it.
  const block: DxfBlockSpec = {
    name: "DOOR",
    base: [10, 10],
    entities: [
      { type: "LINE", from: [10, 10], to: [12, 10] },
      { type: "ARC", center: [10, 10], r: 1, start: 0, end: 90 },
      { type: "CIRCLE", center: [11, 10], r: 1 },
      { type: "TEXT", at: [10, 10], text: "P1", height: 1 },
    ],
  };
  const at = [100, 50] as const;

  type Expected = { line: [number, number, number, number]; arc: [number, number, number] | "polyline"; circle: number | "polyline"; text: [number, number] };
  it.each<[string, Partial<{ sx: number; sy: number; rotation: number }>, Expected]>([
    ["at its base point", {}, { line: [100, -50, 102, -50], arc: [1, -Math.PI / 2, 0], circle: 1, text: [0, 1] }],
    ["turned 90°", { rotation: 90 }, { line: [100, -50, 100, -52], arc: [1, -Math.PI, -Math.PI / 2], circle: 1, text: [-90, 1] }],
    ["scaled 2", { sx: 2, sy: 2 }, { line: [100, -50, 104, -50], arc: [2, -Math.PI / 2, 0], circle: 2, text: [0, 2] }],
    ["mirrored", { sx: -1 }, { line: [100, -50, 98, -50], arc: [1, -Math.PI, -Math.PI / 2], circle: 1, text: [180, 1] }],
    ["scaled unequally", { sx: 2, sy: 1 }, { line: [100, -50, 104, -50], arc: "polyline", circle: "polyline", text: [0, 1] }],
  ])("lands %s", async (_name, transform, expected) => {
    const { vectorEntities } = await parsed([{ type: "INSERT", block: "DOOR", at, ...transform }], { blocks: [block] });
    const [line, arc, circle, text] = vectorEntities as [VectorEntity, VectorEntity, VectorEntity, VectorEntity];
    expect(line.kind).toBe("line");
    if (line.kind === "line") [line.x1, line.y1, line.x2, line.y2].forEach((value, i) => expect(value).toBeCloseTo(expected.line[i]!, 9));
    if (expected.arc === "polyline") {
      expect(arc).toMatchObject({ kind: "polyline", closed: false });
      expect(arc.kind === "polyline" && arc.points).toHaveLength(17);
    } else {
      expect(arc.kind).toBe("arc");
      if (arc.kind === "arc") {
        expect([arc.cx, arc.cy]).toEqual([100, -50]);
        expect(arc.r).toBeCloseTo(expected.arc[0], 9);
        expect(angle(arc.startAngle)).toBeCloseTo(angle(expected.arc[1]), 9);
        expect(angle(arc.endAngle)).toBeCloseTo(angle(expected.arc[2]), 9);
      }
    }
    if (expected.circle === "polyline") {
      expect(circle).toMatchObject({ kind: "polyline", closed: true });
      const points = circle.kind === "polyline" ? circle.points : [];
      expect(points).toHaveLength(32);
      expect(points[0]!.x).toBeCloseTo(104, 9);
      expect(points[0]!.y).toBeCloseTo(-50, 9);
    } else {
      expect(circle).toMatchObject({ kind: "circle", r: expected.circle });
    }
    expect(text.kind).toBe("text");
    if (text.kind === "text") {
      expect([text.x, text.y]).toEqual([100, -50]);
      expect(angle((text.rotation * Math.PI) / 180)).toBeCloseTo(angle((expected.text[0] * Math.PI) / 180), 9);
      expect(text.height).toBeCloseTo(expected.text[1], 9);
    }
  });

  it("mirrors an arc whose extrusion points down (0, 0, −1) back onto the plan", async () => {
    const { vectorEntities } = await parsed([{ type: "ARC", center: [5, 0], r: 1, start: 0, end: 90, extrusionZ: -1 }]);
    const arc = vectorEntities[0] as ArcEntity;
    expect(arc.cx).toBe(-5);
    expect(arc.cy).toBeCloseTo(0, 12);
    // In CAD it runs from 90° to 180° on the plan; Y downward makes that −180° … −90°.
    expect(angle(arc.startAngle)).toBeCloseTo(angle(-Math.PI), 9);
    expect(angle(arc.endAngle)).toBeCloseTo(angle(-Math.PI / 2), 9);
  });
});
