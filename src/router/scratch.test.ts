import { it } from "vitest";
import { layoutCables } from "./cableLayoutCore";
import { benchSchematic, benchType } from "../../bench/router/generate";
it("scratch", () => {
  const { devices, connections } = benchSchematic(1000, 2000);
  let t = performance.now();
  layoutCables(devices, connections, benchType);
  console.log("cold", performance.now() - t);
  for (let k = 0; k < 3; k++) {
  t = performance.now();
  layoutCables(devices, connections, benchType);
  console.log("warm", performance.now() - t);
  }
}, 600000);
