import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    environment: "node",
    include: ["bench/floor-plan-print/**/*.measure.ts"],
    testTimeout: 7_200_000,
    hookTimeout: 600_000,
  },
});
