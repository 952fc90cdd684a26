// The translation table check and the tests of its tooling: `npm run check:i18n`.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    include: ["scripts/i18n/*.test.ts", "scripts/i18n/*.check.ts"],
    environment: "node",
    // The table check reads every source file; on a busy machine it outlasts the default 5 s.
    testTimeout: 30_000,
  },
});
