// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { normalizeImportResult } from "./drawingRecord";
import { importSvgFile, parseSvgPath, parseSvgTransform, readSvgText } from "./svgImport";
import type { CircleEntity, LineEntity, PolylineEntity, TextEntity, VectorEntity } from "./types";

const svg = (body: string, root = "") => `<svg xmlns="http://www.w3.org/2000/svg" ${root}>${body}</svg>`;
const read = (text: string) => readSvgText(text)!.vectorEntities;
const only = <T extends VectorEntity>(text: string) => {
  const entities = read(text);
  expect(entities).toHaveLength(1);
  return entities[0] as T;
};
const close = (p: { x: number; y: number }, x: number, y: number) => {
  expect(p.x).toBeCloseTo(x, 9);
  expect(p.y).toBeCloseTo(y, 9);
};

describe("the SVG's root and transforms", () => {
  it.each([
    ["width 200", 'width="200" height="100"'],
    ['"200mm"', 'width="200mm" height="100mm"'],
  ])("maps a viewBox of 0 0 100 50 at %s onto doubled coordinates", (_name, size) => {
    const line = only<LineEntity>(svg('<line x1="10" y1="10" x2="20" y2="25"/>', `viewBox="0 0 100 50" ${size}`));
    expect(line).toMatchObject({ x1: 20, y1: 20, x2: 40, y2: 50 });
  });

  it("shifts by the viewBox alone when the size does not read", () => {
    const line = only<LineEntity>(svg('<line x1="10" y1="10" x2="20" y2="20"/>', 'viewBox="5,5,100,50" width="auto" height="100"'));
    expect(line).toMatchObject({ x1: 5, y1: 5, x2: 15, y2: 15 });
  });

  it.each([
    ["translate then scale: the scale applies first", "translate(10,0) scale(2)", [12, 0], [14, 0]],
    ["scale then translate", "scale(2) translate(10 0)", [22, 0], [24, 0]],
    ["rotate about a centre", "rotate(90, 10, 0)", [10, -9], [10, -8]],
    ["a five-number matrix is ignored", "matrix(2 0 0 2 5)", [1, 0], [2, 0]],
    ["an unknown function is identity", "bend(3) translate(1)", [2, 0], [3, 0]],
  ])("%s", (_name, transform, a, b) => {
    const line = only<LineEntity>(svg(`<g transform="${transform}"><line x1="1" y1="0" x2="2" y2="0"/></g>`));
    close({ x: line.x1, y: line.y1 }, a[0]!, a[1]!);
    close({ x: line.x2, y: line.y2 }, b[0]!, b[1]!);
  });

  it("keeps a circle round under a uniform scale and flattens it under an uneven one", () => {
    const round = only<CircleEntity>(svg('<g transform="scale(2)"><circle cx="5" cy="5" r="3"/></g>'));
    expect(round).toMatchObject({ kind: "circle", cx: 10, cy: 10, r: 6 });
    const flat = only<PolylineEntity>(svg('<g transform="scale(2, 1)"><circle cx="5" cy="5" r="3"/></g>'));
    expect(flat.kind).toBe("polyline");
    expect(flat.closed).toBe(true);
    expect(flat.points).toHaveLength(32);
    close(flat.points[0]!, 16, 5);
    const ellipse = only<PolylineEntity>(svg('<ellipse cx="0" cy="0" rx="4" ry="2"/>'));
    expect(ellipse.points).toHaveLength(32);
  });

  it("reads rectangles, polygons and texts", () => {
    const [rect, polygon, sala, bare, beyond] = read(
      svg(
        '<rect x="1" y="2" width="3" height="4" rx="9"/><polygon points="0,0 10,0 10,10"/><polyline points="1,1"/>' +
          '<text x="3" y="4" font-size="12px" transform="rotate(30)">Sala</text><text>x</text>',
      ),
    ) as [PolylineEntity, PolylineEntity, TextEntity, TextEntity, VectorEntity?];
    expect(rect).toMatchObject({ closed: true, points: [{ x: 1, y: 2 }, { x: 4, y: 2 }, { x: 4, y: 6 }, { x: 1, y: 6 }] });
    expect(polygon).toMatchObject({ closed: true, points: [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }] });
    // The one-point polyline made nothing, so the texts follow.
    expect(sala).toMatchObject({ kind: "text", value: "Sala", height: 12 });
    expect(sala.rotation).toBeCloseTo(30, 9);
    expect(bare).toMatchObject({ kind: "text", x: 0, y: 0, value: "x", height: 12, rotation: 0 });
    expect(beyond).toBeUndefined();
  });

  it("skips definitions and walks other containers", () => {
    const entities = read(svg('<defs><line x2="1"/></defs><title>t</title><a><switch><line x2="5"/></switch></a>'));
    expect(entities).toEqual([{ kind: "line", x1: 0, y1: 0, x2: 5, y2: 0, layer: "0" }]);
  });
});

describe("layers and values", () => {
  it("names layers by label, then id, in order, with 0 for loose shapes", async () => {
    const text = svg(
      '<g inkscape:label="Plan" id="layer1"><line x2="1"/><g id="Walls"><line x2="2"/></g><g inkscape:label="Doors"><line x2="3"/></g>' +
        '<g><line x2="4"/></g></g><line x2="5"/>',
      'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"',
    );
    const drawing = normalizeImportResult(await importSvgFile(new File([text], "plan.svg", { type: "image/svg+xml" })));
    expect(drawing.layers.map((layer) => layer.name)).toEqual(["Plan", "Walls", "Doors", "0"]);
    expect(drawing.vectorEntities.map((entity) => entity.layer)).toEqual(["Plan", "Walls", "Doors", "Plan", "0"]);
  });

  it("drops an entity whose value has no number, and reads a unit's leading number", () => {
    const text = svg('<line x1="abc" x2="4"/><line x1="10mm" x2="4"/><text font-size="big">a</text>');
    const drawing = normalizeImportResult({ sourceType: "svg", vectorEntities: read(text), layers: [], fileName: "a.svg" });
    expect(drawing.vectorEntities).toHaveLength(1);
    expect(read(text)[1]).toMatchObject({ x1: 10, x2: 4 });
  });

  it("refuses text that is not well-formed XML", async () => {
    await expect(importSvgFile(new File(["<svg><g></svg>"], "rotto.svg"))).rejects.toThrow('SVG non valido: "rotto.svg" non è un XML ben formato.');
  });
});

describe("path data", () => {
  const points = (d: string) => parseSvgPath(d).map((subpath) => subpath.points.map((p) => [+p.x.toFixed(9), +p.y.toFixed(9)]));

  it.each([
    ["a closed square's three sides", "M0 0 L10 0 L10 10 Z", [[[0, 0], [10, 0], [10, 10], [0, 0]]]],
    ["relative and repeated commands", "m10 10 20 0 0 20 h-5 v-5 l1 1 1 1", [[[10, 10], [30, 10], [30, 30], [25, 30], [25, 25], [26, 26], [27, 27]]]],
    ["absolute repeats after M", "M0,0 1,1 H4 V-2", [[[0, 0], [1, 1], [4, 1], [4, -2]]]],
    ["a stray letter ends the data", "M0 0 L10 0 X L20 20", [[[0, 0], [10, 0]]]],
    ["a number after Z ends it", "M0 0 L10 0 L10 10 Z 5 5 L30 30", [[[0, 0], [10, 0], [10, 10], [0, 0]]]],
    ["a command short of numbers ends it", "M0 0 L10", [[[0, 0]]]],
    ["drawing before a move makes no points", "L5 5 M1 1 l1 0", [[[1, 1], [2, 1]]]],
    ["a close without a subpath is ignored", "Z M1 1 L2 2 z z", [[[1, 1], [2, 2], [1, 1]]]],
    ["drawing after a close starts again from the start", "M1 1 L3 1 Z L1 5", [[[1, 1], [3, 1], [1, 1]], [[1, 1], [1, 5]]]],
    ["compact numbers", "M.5.5-1-1", [[[0.5, 0.5], [-1, -1]]]],
  ])("%s", (_name, d, expected) => {
    expect(points(d)).toEqual(expected);
  });

  it("flattens curves in 16 steps and reflects S and T control points", () => {
    const [s] = parseSvgPath("M0 0 C0 10 10 10 10 0 S20 -10 20 0");
    expect(s!.points).toHaveLength(33);
    close(s!.points[8]!, 5, 7.5);
    // The S's first control point is (10, -10), the reflection of (10, 10) about (10, 0).
    close(s!.points[24]!, 15, -7.5);
    const [plainS] = parseSvgPath("M0 0 L0 0 S20 0 20 0");
    // No C before it: the first control point is the current point, so the midpoint is (10, 0), not (5, 0) or (15, 0).
    close(plainS!.points[9]!, 10, 0);

    const [t] = parseSvgPath("M0 0 Q10 10 20 0 T40 0 t20 0");
    expect(t!.points).toHaveLength(49);
    close(t!.points[24]!, 30, -5);
    close(t!.points[40]!, 50, 5);
  });

  it("enlarges an arc's radii by Λ and ends it on its end point", () => {
    const [arc] = parseSvgPath("M0 0 A1 1 0 0 1 10 0");
    expect(arc!.points).toHaveLength(17);
    for (const p of arc!.points) expect(Math.hypot(p.x - 5, p.y)).toBeCloseTo(5, 9);
    close(arc!.points[8]!, 5, -5);
    expect(arc!.points[16]).toEqual({ x: 10, y: 0 });
    const [other] = parseSvgPath("M0 0 a5 5 0 0 0 10 0");
    close(other!.points[8]!, 5, 5);
    // The large arc of the two through (0, 0) and (5, 5): three quarters round, turning positively.
    const [large] = parseSvgPath("M0 0 A5 5 0 1 1 5 5");
    const centre = [{ x: 5, y: 0 }, { x: 0, y: 5 }].find((c) => large!.points.every((p) => Math.abs(Math.hypot(p.x - c.x, p.y - c.y) - 5) < 1e-9))!;
    expect(centre).toBeDefined();
    let swept = 0;
    for (let i = 1; i < large!.points.length; i += 1) {
      const [a, b] = [large!.points[i - 1]!, large!.points[i]!];
      swept += Math.atan2((a.x - centre.x) * (b.y - centre.y) - (a.y - centre.y) * (b.x - centre.x), (a.x - centre.x) * (b.x - centre.x) + (a.y - centre.y) * (b.y - centre.y));
    }
    expect(swept).toBeCloseTo((3 * Math.PI) / 2, 9);
    expect(parseSvgPath("M0 0 A0 4 0 0 1 3 3")[0]!.points).toEqual([{ x: 0, y: 0 }, { x: 3, y: 3 }]);
  });

  it("applies a path's own transform to its points", () => {
    const [path] = read(svg('<path transform="translate(5 5)" d="M0 0 L1 0 z M9 9"/>')) as PolylineEntity[];
    expect(path).toMatchObject({ closed: true, points: [{ x: 5, y: 5 }, { x: 6, y: 5 }, { x: 5, y: 5 }] });
    expect(parseSvgTransform("skewX(45)")[2]).toBeCloseTo(1, 9);
  });
});
