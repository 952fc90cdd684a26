// Times of the cable router on generated schematics (bench/router/generate.ts): the full layout of
// 300 devices with 600 cables and of 1,000 with 2,000, from an empty path cache and again from a
// full one; a drag update that re-routes 120 cables among about 80 obstacles each, alone and among
// cables that keep their routes; and the path cache's memory. Beside them, in the same run, the
// copy of the finished routes that a worker's answer costs, as a reference, and a digest of each
// drawing, so that speed work can show it draws the same. The goals are printed as RESULT lines
// at the end (see ./run).
import { createHash } from "node:crypto";
import { appendFileSync } from "node:fs";
import { expect, it } from "vitest";
import { layoutCables } from "../../src/router/cableLayoutCore";
import { pathCache } from "../../src/router/pathCache";
import { dragUpdate, QUICK_ROUTE_LIMIT } from "../../src/router/updates";
import { indexDevices, portEnd } from "../../src/router/geometry";
import { DeviceObstacles, planCable } from "../../src/router/cable";
import { layoutFingerprint } from "./fingerprint";
import { benchSchematic, benchType, dragScene, type BenchDevice } from "./generate";

const FULL_GOAL_MS = 1000;
const DRAG_GOAL_MS = 16;
const results: string[] = [];

function time<T>(run: () => T): { value: T; ms: number; cpuMs: number } {
  const cpu = process.cpuUsage();
  const start = performance.now();
  const value = run();
  return { value, ms: performance.now() - start, cpuMs: process.cpuUsage(cpu).user / 1000 };
}

const round = (ms: number) => Math.round(ms * 10) / 10;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

function gc(): void {
  (globalThis as { gc?: () => void }).gc?.();
}

function heapUsed(): number {
  gc();
  gc();
  return process.memoryUsage().heapUsed;
}

it("lays out generated schematics", () => {
  for (const [deviceCount, cableCount] of [
    [300, 600],
    [1000, 2000],
  ] as const) {
    const { devices, connections } = benchSchematic(deviceCount, cableCount);
    pathCache.clear();
    const cold = time(() => layoutCables(devices, connections, benchType));
    const searches = pathCache.misses;
    const warm = time(() => layoutCables(devices, connections, benchType));
    expect(warm.value).toEqual(cold.value);
    const copy = time(() => structuredClone(warm.value.map(({ connection, ...shape }) => ({ ...shape, connectionId: connection.id }))));
    console.log(
      `${deviceCount} devices, ${cableCount} cables (${warm.value.length} routed): ` +
        `empty cache ${round(cold.ms)} ms (cpu ${round(cold.cpuMs)} ms, ${searches} grid searches), ` +
        `full cache ${round(warm.ms)} ms (cpu ${round(warm.cpuMs)} ms); copying the routes ${round(copy.ms)} ms; ` +
        `drawing ${layoutFingerprint(cold.value).slice(0, 16)}`,
    );
    if (cableCount === 2000) {
      results.push(`RESULT full-layout-2000-cables-empty-cache ${round(cold.ms)}ms <${FULL_GOAL_MS}ms ${cold.ms < FULL_GOAL_MS ? "met" : "short"}`);
      results.push(`RESULT full-layout-2000-cables-full-cache ${round(warm.ms)}ms <${FULL_GOAL_MS}ms ${warm.ms < FULL_GOAL_MS ? "met" : "short"}`);

      const { entries, keyNumbers, points } = pathCache.contents();
      const before = heapUsed();
      pathCache.clear();
      const freed = before - heapUsed();
      console.log(
        `path cache after the 2,000-cable layout: ${entries} paths, ${(keyNumbers / 1e6).toFixed(2)} M key numbers, ${points} points; ` +
          `clearing it frees ${(freed / 1048576).toFixed(1)} MiB of heap${(globalThis as { gc?: unknown }).gc ? "" : " (no gc exposed: rough)"}`,
      );
      results.push(`RESULT path-cache-memory-2000-cables ${(freed / 1048576).toFixed(1)}MiB reported`);
    }
  }
}, 1_800_000);

it.each([
  ["alone", 0],
  ["among 600 cables that stay", 600],
])("updates a drag of 120 cables %s", (_case, staying) => {
  const { devices, connections, moving, rack } = dragScene(staying);
  const base = layoutCables(devices, connections, benchType);
  expect(moving).toHaveLength(QUICK_ROUTE_LIMIT);

  // How crowded the windows are where the rack stands.
  const placed = indexDevices(devices, benchType);
  const counts = moving.map((connection) => {
    const from = placed.get(connection.fromDeviceId!)!;
    const to = placed.get(connection.toDeviceId!)!;
    return planCable(portEnd(from, connection.fromPortId), from, portEnd(to, connection.toPortId), to, {
      obstacles: new DeviceObstacles(placed.values()),
      runs: { within: () => [] },
    }).obstacles.length;
  });
  const searched = counts.filter((count) => count <= 80);

  const frames: number[] = [];
  const drawings: string[] = [];
  for (let frame = 1; frame <= 40; frame += 1) {
    // Every frame a new position: nothing comes from the path cache.
    const moved: BenchDevice = { ...rack, x: rack.x + frame * 3, y: rack.y + (frame % 2 === 0 ? frame : -frame) };
    const shown = devices.map((device) => (device === rack ? moved : device));
    const update = time(() => dragUpdate(shown, base, connections, [rack.id], benchType));
    expect(update.value).toHaveLength(connections.length);
    frames.push(update.ms);
    drawings.push(layoutFingerprint(update.value));
  }
  const typical = median(frames.slice(5));
  const worst = Math.max(...frames.slice(5));
  console.log(
    `drag of a rack with ${moving.length} cables among ${staying} that stay: window obstacles ${Math.min(...counts)}..${Math.max(...counts)} ` +
      `(${searched.length} searched, mean ${round(searched.reduce((a, b) => a + b, 0) / Math.max(1, searched.length))}; ` +
      `${counts.length - searched.length} past the limit of 80 take the simple form); ` +
      `per frame median ${round(typical)} ms, worst ${round(worst)} ms, first ${round(frames[0]!)} ms; ` +
      `drawings ${createHash("sha256").update(drawings.join("\n")).digest("hex").slice(0, 16)}`,
  );
  const what = staying === 0 ? "drag-update-120-cables" : `drag-update-120-cables-among-${staying}`;
  results.push(`RESULT ${what} ${round(typical)}ms <${DRAG_GOAL_MS}ms ${typical < DRAG_GOAL_MS ? "met" : "short"}`);
});

it("writes its RESULT lines", () => {
  const file = process.env.ZUNTA_BENCH_RESULTS;
  if (file) appendFileSync(file, results.join("\n") + "\n");
  else console.log(results.join("\n"));
});
