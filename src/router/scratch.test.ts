import { it } from "vitest";
import { layoutCables } from "./cableLayoutCore";
import { dragUpdate } from "./updates";
import { dragScene, benchType } from "../../bench/router/generate";
it("scratch", () => {
  const { devices, connections, rack } = dragScene();
  const base = layoutCables(devices, connections, benchType);
  const times: number[] = [];
  for (let frame = 1; frame <= 200; frame += 1) {
    const moved = { ...rack, x: rack.x + frame * 3, y: rack.y + (frame % 2 === 0 ? frame : -frame) % 40 };
    const shown = devices.map((device) => (device === rack ? moved : device));
    const t = performance.now();
    dragUpdate(shown, base, connections, [rack.id], benchType);
    times.push(performance.now() - t);
  }
  times.sort((a, b) => a - b);
  console.log("median", times[100], "p90", times[180]);
}, 600000);
