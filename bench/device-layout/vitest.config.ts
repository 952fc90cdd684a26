import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    environment: "node",
    include: ["bench/device-layout/**/*.measure.ts"],
    pool: "forks",
    testTimeout: 1_800_000,
    sequence: { concurrent: false },
  },
});
