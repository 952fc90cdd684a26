import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    environment: "node",
    // The history's memory is measured between full collections.
    execArgv: ["--expose-gc"],
    benchmark: { include: ["bench/reducer/**/*.bench.ts"] },
  },
});
