// Times of the Device Layout page's plain work, each against a plain loop computing the same
// answer, measured in the same run (medians of alternating rounds, by process CPU time). The goals
// are printed as RESULT lines at the end (see ./run).
import { appendFileSync } from "node:fs";
import { afterAll, expect, it } from "vitest";
import { deviceList } from "../../src/components/DeviceLayout/deviceLayoutPage";
import type { DrawingLayer, VectorEntity } from "../../src/drawing/types";
import type { Device } from "../../src/model/records";
import { layerStatistics } from "../../src/planModel/layerStats";
import { generateProject } from "../model/generate";

const results: string[] = [];
const round = (ms: number) => Math.round(ms * 100) / 100;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

function cpuTime(run: () => void): number {
  const start = process.cpuUsage();
  run();
  const used = process.cpuUsage(start);
  return (used.user + used.system) / 1000;
}

/** Alternating rounds of both, after a warm-up; the ratio of the medians. */
function compare(what: string, goal: number, measured: () => void, baseline: () => void, rounds = 15): void {
  for (let i = 0; i < 3; i++) {
    measured();
    baseline();
  }
  const a: number[] = [];
  const b: number[] = [];
  for (let i = 0; i < rounds; i++) {
    a.push(cpuTime(measured));
    b.push(cpuTime(baseline));
  }
  const ratio = median(a) / median(b);
  console.log(`${what}: ${round(median(a))} ms against ${round(median(b))} ms (${ratio.toFixed(2)}×)`);
  results.push(`RESULT ${what} ${ratio.toFixed(2)}x <=${goal}x ${ratio <= goal ? "met" : "short"}`);
}

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x1_0000_0000;
  };
}

it("computes the layer statistics of a large drawing about as fast as a plain count", () => {
  const random = seeded(7);
  const layers: DrawingLayer[] = Array.from({ length: 2_000 }, (_, i) => ({ name: `L${i}`, visible: true, color: "#38bdf8" }));
  const entities: VectorEntity[] = Array.from({ length: 300_000 }, (_, i) => {
    const layer = `L${Math.floor(random() * 2_000)}`;
    const x = random() * 100_000;
    const y = random() * 60_000;
    if (i % 10 === 0) return { kind: "text", layer, x, y, value: "Sala", height: 200, rotation: 0 };
    if (i % 10 === 1) return { kind: "circle", layer, cx: x, cy: y, r: 50 };
    if (i % 10 === 2) return { kind: "polyline", layer, points: [{ x, y }, { x: x + 300, y }, { x: x + 300, y: y + 200 }], closed: true };
    return { kind: "line", layer, x1: x, y1: y, x2: x + random() * 500, y2: y + random() * 500 };
  });
  const deleted = new Set<number>();
  while (deleted.size < 15_000) deleted.add(Math.floor(random() * entities.length));

  // The same counts and bounds by a plain loop over a map (no dominant layer, no outliers).
  const plain = () => {
    const stats = new Map<string, { count: number; minX: number; minY: number; maxX: number; maxY: number }>();
    for (const layer of layers) stats.set(layer.name, { count: 0, minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity });
    for (let i = 0; i < entities.length; i++) {
      if (deleted.has(i)) continue;
      const e = entities[i]!;
      const name = e.layer || "0";
      let s = stats.get(name);
      if (!s) stats.set(name, (s = { count: 0, minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity }));
      s.count += 1;
      let x1: number, y1: number, x2: number, y2: number;
      if (e.kind === "text") [x1, y1, x2, y2] = [e.x, e.y, e.x, e.y];
      else if (e.kind === "circle" || e.kind === "arc") [x1, y1, x2, y2] = [e.cx - e.r, e.cy - e.r, e.cx + e.r, e.cy + e.r];
      else if (e.kind === "line") [x1, y1, x2, y2] = [Math.min(e.x1, e.x2), Math.min(e.y1, e.y2), Math.max(e.x1, e.x2), Math.max(e.y1, e.y2)];
      else {
        x1 = y1 = Infinity;
        x2 = y2 = -Infinity;
        for (const p of e.points) {
          x1 = Math.min(x1, p.x);
          y1 = Math.min(y1, p.y);
          x2 = Math.max(x2, p.x);
          y2 = Math.max(y2, p.y);
        }
      }
      s.minX = Math.min(s.minX, x1);
      s.minY = Math.min(s.minY, y1);
      s.maxX = Math.max(s.maxX, x2);
      s.maxY = Math.max(s.maxY, y2);
    }
    return stats;
  };
  const stats = layerStatistics(layers, entities, deleted);
  const check = plain();
  expect(stats.layers.reduce((sum, layer) => sum + layer.count, 0)).toBe(entities.length - deleted.size);
  expect(stats.layers[5]!.count).toBe(check.get("L5")!.count);
  expect(stats.layers[5]!.bounds!.maxX).toBe(check.get("L5")!.maxX);
  compare("layer statistics (300000 entities, 2000 layers)", 1.3, () => void layerStatistics(layers, entities, deleted), () => void plain(), 9);
});

it("builds the device list of a large project about as fast as a plain filter, sort and group", () => {
  const project = generateProject({ devices: 5_000, connections: 0 });
  const devices: Device[] = project.devices.map((device, i) => (i % 3 === 0 ? { ...device, layoutDrawingId: "d1", layoutX: 10, layoutY: 10 } : device));
  const zones = project.zones;
  const racks = project.racks;
  const zone = zones[3]!;

  // The same groups and counts by a plain filter, sort and group.
  const plain = () => {
    const rackPlaced = new Set(racks.filter((rack) => typeof rack.layoutDrawingId === "string").map((rack) => rack.id));
    const isPlaced = (d: Device) => typeof d.layoutDrawingId === "string" || (typeof d.rackId === "string" && rackPlaced.has(d.rackId));
    const groups = new Map<string, Device[]>();
    for (const d of devices) {
      if (isPlaced(d)) continue;
      const key = d.zoneId || d.zone || "";
      let list = groups.get(key);
      if (!list) groups.set(key, (list = []));
      list.push(d);
    }
    for (const list of groups.values()) list.sort((a, b) => a.label.localeCompare(b.label, undefined, { numeric: true }));
    const members = devices.filter((d) => d.zoneId === zone.id || d.zone === zone.name || (d.extraZones ?? []).includes(zone.id));
    return { groups, placed: members.filter(isPlaced).length, total: members.length };
  };
  const all = deviceList(devices, zones, racks, "");
  const filtered = deviceList(devices, zones, racks, zone.id);
  expect(all.kind === "all" && all.unplaced).toBeGreaterThan(0);
  expect(filtered.kind === "zone" && filtered.total).toBeGreaterThan(0);
  compare(
    "device list (5000 devices, groups and a zone filter)",
    1.5,
    () => {
      deviceList(devices, zones, racks, "");
      deviceList(devices, zones, racks, zone.id);
    },
    () => void plain(),
  );
});

afterAll(() => {
  const file = process.env.ZUNTA_BENCH_RESULTS;
  if (file) appendFileSync(file, results.join("\n") + "\n");
  else console.log(results.join("\n"));
});
