import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    environment: "node",
    include: ["bench/drawing-import/**/*.measure.ts"],
    testTimeout: 3_600_000,
    hookTimeout: 1_800_000,
  },
});
