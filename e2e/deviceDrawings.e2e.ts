// The shared device renderer in Chromium (e2e/fixtures/device-drawings): a few types in light,
// dark and print colours, the page's columns through React and the print column from the SVG
// text. The browser's own geometry must show no two port faces on one side of a block overlapping,
// the wide faces on the left and right sides included. Keeps test-artifacts/device-drawings.png.
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { describe, expect, it } from "vitest";
import { openPage, saveScreenshot, serveBuild, useBrowser } from "./harness";

interface FaceBox {
  palette: string;
  type: string;
  side: string;
  port: string;
  left: number;
  right: number;
  top: number;
  bottom: number;
}

const TYPES = 5;
const PALETTES = ["light", "dark", "print"];

describe("device drawings through the shared renderer", () => {
  const session = useBrowser(() =>
    serveBuild({
      configFile: false,
      root: fileURLToPath(new URL("./fixtures/device-drawings/", import.meta.url)),
      plugins: [react()],
      // Under the test runner React builds in its development form: larger, and that is fine here.
      build: { chunkSizeWarningLimit: 4096 },
    }),
  );

  it("draws every type in the three colour settings with no overlapping port faces on any side", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.waitForFunction((count) => document.querySelectorAll('[data-role="device-block"]').length === count, TYPES * PALETTES.length);

    const boxes = await page.evaluate(() =>
      [...document.querySelectorAll<SVGGElement>('[data-role="device-block"] [data-role="port-face"]')].map((face) => {
        const rect = face.getBoundingClientRect();
        const svg = face.closest("svg")!;
        return {
          palette: svg.dataset.palette!,
          type: svg.dataset.type!,
          side: face.dataset.side!,
          port: face.dataset.portId!,
          left: rect.left,
          right: rect.right,
          top: rect.top,
          bottom: rect.bottom,
        };
      }),
    );

    const groups = new Map<string, FaceBox[]>();
    for (const box of boxes) {
      const key = `${box.palette} ${box.type} ${box.side}`;
      groups.set(key, [...(groups.get(key) ?? []), box]);
    }
    const overlapping: string[] = [];
    for (const [key, faces] of groups) {
      for (let i = 0; i < faces.length; i++) {
        for (let j = i + 1; j < faces.length; j++) {
          const a = faces[i]!;
          const b = faces[j]!;
          if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) overlapping.push(`${key}: ${a.port}/${b.port}`);
        }
      }
    }
    expect(overlapping).toEqual([]);

    // The wide faces are there, turned: a D-sub down the left side is taller than it is wide.
    const com = boxes.find((box) => box.palette === "print" && box.port === "com-1")!;
    expect(com.bottom - com.top).toBeGreaterThan(2 * (com.right - com.left));
    for (const palette of PALETTES) {
      expect(boxes.filter((box) => box.palette === palette && box.type === "wide-faces" && box.side === "right")).toHaveLength(3);
      expect(boxes.filter((box) => box.palette === palette && box.type === "hdmi-matrix-4x4" && (box.side === "left" || box.side === "right"))).toHaveLength(8);
    }
    // React and the SVG text give the same picture: as many faces in each column.
    const perPalette = PALETTES.map((palette) => boxes.filter((box) => box.palette === palette).length);
    expect(new Set(perPalette).size).toBe(1);

    const frontFaces = await page.evaluate(() => document.querySelectorAll('[data-role="device-front"] [data-role="port-face"]').length);
    expect(frontFaces).toBeGreaterThan(0);

    await saveScreenshot(page, "device-drawings");
    expect(errors).toEqual([]);
    await page.close();
  });
});
