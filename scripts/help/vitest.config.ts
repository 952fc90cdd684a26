// The help content's check and the tests of its tooling: `npm run check:help`.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    include: ["scripts/help/*.test.ts", "scripts/help/*.check.ts"],
    environment: "node",
  },
});
