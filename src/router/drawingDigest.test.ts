import { describe, expect, it } from "vitest";
import { layoutCables, quickRouteCables } from "./cableLayoutCore";
import { pathCache } from "./pathCache";
import { blockType, generatedSchematic } from "./schematic.fixture";
import type { CableRoute } from "./types";
import { dragUpdate } from "./updates";

// Digests of the drawings of seeded schematics, taken when the router was last changed on
// purpose. Speed work must leave every point, hop, path text, label, branch and span as it was:
// a changed digest means the drawing changed.
const DIGESTS = {
  layout: "4e777d132f5e54f4ba9cc19226efbc57551dafc027b6700ba2eeddab8cd836ac",
  drag: "74419dcbcce2ba4b9b1cc466a4b14f073c862323b446c6ef0e6d8c2940f297a5",
  quick: "aa2a02d73c8721a0787c2908589551d0be96284590f91466e2048a9bfd7f6607",
};

async function digest(routes: readonly CableRoute[]): Promise<string> {
  const text = routes.map(({ connection, ...shape }) => JSON.stringify({ connectionId: connection.id, ...shape })).join("\n");
  const bytes = new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text)));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

describe("the drawing of a seeded schematic", () => {
  const { devices, connections } = generatedSchematic(150, 400, 21);

  it("stays the same in the full layout, in a drag and in quick routes", async () => {
    pathCache.clear();
    const routes = layoutCables(devices, connections, blockType);
    // The block with the most cable ends.
    const ends = (id: string) => connections.filter((c) => c.fromDeviceId === id || c.toDeviceId === id).length;
    const moved = devices.reduce((best, device) => (ends(device.id) > ends(best.id) ? device : best));
    const frames: CableRoute[] = [];
    for (let step = 1; step <= 4; step += 1) {
      const shown = devices.map((device) => (device === moved ? { ...moved, x: moved.x + 37 * step, y: moved.y - 23 * step } : device));
      frames.push(...dragUpdate(shown, routes, connections, [moved.id], blockType));
    }
    const quick = quickRouteCables(devices, routes.slice(0, 200), connections.slice(200), blockType);
    const found = { layout: await digest(routes), drag: await digest(frames), quick: await digest(quick) };
    expect(found).toEqual(DIGESTS);
  }, 60_000);
});
