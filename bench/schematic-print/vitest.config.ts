import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    environment: "node",
    hookTimeout: 7_200_000,
    benchmark: { include: ["bench/schematic-print/**/*.bench.ts"] },
  },
});
