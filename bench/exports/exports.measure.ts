// The exports against the plain work they do, in the same run: the cable rows of bench/model's
// 20,000-cable project (printed), the schedule CSV against a plain join of the same cells, the XLSX
// against ExcelJS writing the same styled cells from a prepared array, and the schematic DXF of the
// router benchmark's 1,000 devices and 2,000 cables (laid out first, the layout's time printed)
// against writing the same entities straight as text. Goal: each at most 1.3 times its baseline.
import { appendFileSync } from "node:fs";
import DxfParser from "dxf-parser";
import ExcelJS from "exceljs";
import { expect, it } from "vitest";
import { buildCableRows, CABLE_COLUMNS, cellText, columnLabel, NUMBER_COLUMNS, orderedRows, type CableRow } from "../../src/components/CableList/cableColumns";
import { cableScheduleCsv, cableScheduleXlsxBytes } from "../../src/components/CableList/cableExports";
import { schematicDxf } from "../../src/exports/dxf/schematic";
import type { SchematicSymbols } from "../../src/exports/dxf/schematicSymbols";
import { estimatedTextMeasure } from "../../src/exports/textMeasure";
import { getPortTypes } from "../../src/library/signalTypes";
import type { Device, DeviceType } from "../../src/model/records";
import { layoutCables } from "../../src/router/cableLayoutCore";
import { generateProject } from "../model/generate";
import { benchSchematic, benchType } from "../router/generate";

const GOAL = 1.3;
const results: string[] = [];
const round = (value: number) => Math.round(value * 10) / 10;

async function best<T>(runs: number, work: () => T | Promise<T>): Promise<{ value: T; ms: number }> {
  let value: T | undefined;
  let fastest = Infinity;
  for (let i = 0; i < runs; i += 1) {
    // Each run starts on a collected heap, so no run pays for the garbage of the one before it.
    (globalThis as { gc?: () => void }).gc?.();
    const start = performance.now();
    value = await work();
    fastest = Math.min(fastest, performance.now() - start);
  }
  return { value: value!, ms: fastest };
}

function result(what: string, ours: number, baseline: number): void {
  const ratio = ours / baseline;
  console.log(`${what}: ${round(ours)} ms against ${round(baseline)} ms (${ratio.toFixed(2)}×)`);
  results.push(`RESULT ${what} ${ratio.toFixed(2)}x <=${GOAL}x ${ratio <= GOAL ? "met" : "short"}`);
}

const project = generateProject({ devices: 5_000, connections: 20_000 });
const columns = CABLE_COLUMNS.filter((column) => column.shownByDefault);
let rows: CableRow[] = [];

it("builds the cable rows", async () => {
  const built = await best(3, () => buildCableRows({ ...project, signalTypes: getPortTypes() }));
  rows = built.value;
  console.log(`cable rows of ${project.connections.length} cables: ${rows.length} rows in ${round(built.ms)} ms`);
  expect(rows.length).toBeGreaterThanOrEqual(project.connections.length);
});

it("writes the schedule CSV", async () => {
  const ours = await best(3, () => cableScheduleCsv(rows, columns, { groupBy: "zone" }));
  // The same cells, computed the same way, joined with no quoting.
  const plain = await best(3, () => {
    const lines = [columns.map(columnLabel).join(";")];
    for (const entry of orderedRows(rows, "zone")) lines.push(entry.kind === "group" ? `— ${entry.label} —` : columns.map((column) => cellText(entry.row, column)).join(";"));
    return "\uFEFF" + lines.join("\r\n") + "\r\n";
  });
  expect(ours.value.length).toBeGreaterThanOrEqual(plain.value.length);
  result("csv-20000-cables", ours.ms, plain.ms);
});

it("writes the schedule XLSX", async () => {
  const ours = await best(2, () => cableScheduleXlsxBytes(rows, columns, { projectName: "Bench" }, [], { groupBy: "none" }));
  // ExcelJS alone: the same values and styles, prepared beforehand.
  const values = orderedRows(rows).map((entry) => (entry.kind === "row" ? columns.map((column) => (NUMBER_COLUMNS.has(column.key) ? ((entry.row as unknown as Record<string, number | null>)[column.key] ?? null) : cellText(entry.row, column))) : []));
  const border = { style: "thin" as const, color: { argb: "FFCBD5E1" } };
  const borders = { top: border, left: border, bottom: border, right: border };
  const stripe = { type: "pattern" as const, pattern: "solid" as const, fgColor: { argb: "FFF1F5F9" } };
  const plain = await best(2, async () => {
    const workbook = new ExcelJS.Workbook();
    const sheet = workbook.addWorksheet("Cable Schedule", { views: [{ state: "frozen", ySplit: 4 }] });
    sheet.getCell(1, 1).value = "Cable Schedule";
    sheet.getRow(4).values = [undefined, ...columns.map(columnLabel)];
    values.forEach((cells, i) => {
      const row = sheet.getRow(i + 5);
      cells.forEach((value, c) => {
        const cell = row.getCell(c + 1);
        cell.value = value;
        cell.border = borders;
        cell.alignment = { horizontal: typeof value === "number" ? "right" : "left", vertical: "middle" };
        if (i % 2 === 1) cell.fill = stripe;
      });
    });
    return workbook.xlsx.writeBuffer();
  });
  result("xlsx-20000-cables", ours.ms, plain.ms);
});

it("writes the schematic DXF of 1,000 devices and 2,000 cables", async () => {
  const schematic = benchSchematic(1000, 2000);
  const layout = await best(1, () => layoutCables(schematic.devices, schematic.connections, benchType));
  console.log(`layout of ${schematic.connections.length} cables: ${round(layout.ms)} ms`);
  const types = new Map<string, DeviceType>(schematic.devices.map((device) => [device.id, { id: device.id, name: device.id, ports: [], ...device.type } as DeviceType]));
  const devices: Device[] = schematic.devices.map((device) => ({ id: device.id, typeId: device.id, label: `Dispositivo ${device.id}`, x: device.x, y: device.y, rotation: device.rotation }));
  const symbols: SchematicSymbols = {
    blockSize: (_device, type) => ({ width: type.width ?? 120, height: type.height ?? 60 }),
    fitLabel: (request) => ({ nameLines: [request.name], codeLines: request.code ? [request.code] : [], codeScale: 1, gapFactor: 1 }),
    captionSide: () => "above",
  };
  const input = {
    devices,
    connections: schematic.connections,
    zoneFilter: null,
    titleBlock: { projectName: "Bench" },
    zones: [],
    physicalCableTypes: [],
    measure: estimatedTextMeasure,
    routes: layout.value,
    symbols,
    typeOf: (device: Device) => types.get(device.typeId)!,
  };
  const ours = await best(3, () => schematicDxf(input));
  // The same entities written straight from a list (read back from our file beforehand): the
  // formatting alone, without fitting, rounding, hops, spans, layers or the title block's texts.
  type Entity = { type: string; layer: string; lineType?: string; shape?: boolean; vertices?: { x: number; y: number; bulge?: number }[]; center?: { x: number; y: number }; radius?: number; startPoint?: { x: number; y: number }; textHeight?: number; text?: string; rotation?: number; halign?: number };
  const entities = (new DxfParser().parseSync(ours.value) as unknown as { entities: Entity[] }).entities;
  const plain = await best(3, () => {
    const out: string[] = [];
    const f = (n: number) => n.toFixed(2);
    for (const entity of entities) {
      if (entity.type === "POLYLINE") {
        out.push("0", "POLYLINE", "8", entity.layer);
        if (entity.lineType) out.push("6", entity.lineType);
        out.push("66", "1", "70", entity.shape ? "1" : "0");
        for (const vertex of entity.vertices ?? []) {
          out.push("0", "VERTEX", "8", entity.layer, "10", f(vertex.x), "20", f(vertex.y), "30", "0.0");
          if (vertex.bulge) out.push("42", vertex.bulge.toFixed(6));
        }
        out.push("0", "SEQEND");
      } else if (entity.type === "CIRCLE") {
        out.push("0", "CIRCLE", "8", entity.layer, "10", f(entity.center!.x), "20", f(entity.center!.y), "30", "0.0", "40", f(entity.radius!));
      } else if (entity.type === "TEXT") {
        out.push("0", "TEXT", "8", entity.layer, "10", f(entity.startPoint!.x), "20", f(entity.startPoint!.y), "30", "0.0", "40", f(entity.textHeight!), "1", entity.text!);
        if (entity.rotation) out.push("50", entity.rotation.toFixed(1));
        if (entity.halign) out.push("72", String(entity.halign), "11", f(entity.startPoint!.x), "21", f(entity.startPoint!.y), "31", "0.0");
      } else if (entity.type === "LINE") {
        const [from, to] = entity.vertices!;
        out.push("0", "LINE", "8", entity.layer, "10", f(from!.x), "20", f(from!.y), "30", "0.0", "11", f(to!.x), "21", f(to!.y), "31", "0.0");
      }
    }
    return out.join("\r\n");
  });
  console.log(`${entities.length} entities, ${Math.round(ours.value.length / 1024)} KiB`);
  expect(plain.value.length).toBeGreaterThan(ours.value.length * 0.9);
  result("dxf-2000-cables", ours.ms, plain.ms);
});

it("writes its RESULT lines", () => {
  const file = process.env.ZUNTA_BENCH_RESULTS;
  if (file) appendFileSync(file, results.join("\n") + "\n");
  else console.log(results.join("\n"));
});
