// ESLint over the TypeScript of the page, its browser tests, the benchmarks, the scripts and the
// backend's client suites: typescript-eslint's type-aware recommended rules and the React hooks
// rules. Run from the repository root (`npm run lint`); paths here are relative to it.
import path from "node:path";
import reactHooks from "eslint-plugin-react-hooks";
import { defineConfig } from "eslint/config";
import tseslint from "typescript-eslint";

const root = path.resolve(import.meta.dirname, "../..");

export default defineConfig(
  { ignores: ["**/node_modules/", "dist/", "build/", ".local/", "test-artifacts/", "test-results/", "shell/", "public/"] },
  {
    files: ["**/*.ts", "**/*.tsx"],
    extends: [tseslint.configs.recommendedTypeChecked, reactHooks.configs.flat.recommended],
    languageOptions: {
      parserOptions: {
        // The projects the type check compiles, so every file is read with its own settings.
        project: [
          "tsconfig.json",
          "tsconfig.node.json",
          "tsconfig.e2e.json",
          "bench/model/tsconfig.json",
          "bench/reducer/tsconfig.json",
          "bench/save/tsconfig.json",
          "bench/backup/tsconfig.json",
          "bench/router/tsconfig.json",
          "bench/plan-model/tsconfig.json",
          "bench/pdf/tsconfig.json",
          "bench/schematic-print/tsconfig.json",
          "bench/floor-plan-print/tsconfig.json",
          "bench/schematic/tsconfig.json",
          "bench/drawing-import/tsconfig.json",
          "bench/drawing-render/tsconfig.json",
          "bench/pdf-import/tsconfig.json",
          "bench/floor-plan/tsconfig.json",
          "bench/device-layout/tsconfig.json",
          "bench/drawing-editor/tsconfig.json",
          "bench/type-editor/tsconfig.json",
          "bench/realtime/tsconfig.json",
          "bench/cloud-sync/tsconfig.json",
          "bench/field-views/tsconfig.json",
          "bench/palette/tsconfig.json",
          "bench/cable-schedule/tsconfig.json",
          "bench/overview/tsconfig.json",
          "bench/rack/tsconfig.json",
          "bench/merge/tsconfig.json",
          "bench/io-mapping/tsconfig.json",
          "bench/exports/tsconfig.json",
          "bench/library-sync/tsconfig.json",
          "bench/projects-page/tsconfig.json",
          "bench/excel-import/tsconfig.json",
          "bench/device-section/tsconfig.json",
          "bench/library-browser/tsconfig.json",
          "backend/tsconfig.json",
          "scripts/i18n/tsconfig.json",
          "scripts/help/tsconfig.json",
        ],
        tsconfigRootDir: root,
      },
    },
    rules: {
      // Our objects are closures, not classes: interfaces describe their functions with method
      // syntax, and none of them reads `this`. The rule flags every such function passed on
      // (store getters to useSyncExternalStore, props destructured in a component's signature).
      "@typescript-eslint/unbound-method": "off",
      // `async` marks a function that meets an asynchronous interface (in-memory backends, fakes,
      // stand-ins): its throw must reach the caller as a rejection, which dropping `async` breaks.
      "@typescript-eslint/require-await": "off",
      // As the type check: a leading underscore or a rest sibling marks a value left out on purpose.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_", ignoreRestSiblings: true }],
      // Passing on a caught value as it came is sound; rejecting with a value of a known non-Error
      // type stays an error.
      "@typescript-eslint/prefer-promise-reject-errors": ["error", { allowThrowingUnknown: true }],
    },
  },
  {
    // The shell bridge rejects with the command's error text as a string, the contract its callers
    // and the shell's own bridge share.
    files: ["src/platform/bridge.ts"],
    rules: { "@typescript-eslint/only-throw-error": "off" },
  },
  {
    // Tests read raw answers of the code they test and compare with Vitest's asymmetric matchers
    // (`expect.any`, `expect.stringMatching`), which are typed `any`; a wrong shape fails the
    // assertion itself.
    files: ["**/*.test.ts", "**/*.test.tsx", "**/*.e2e.ts", "e2e/**", "backend/tests/**", "**/testing/**"],
    rules: {
      "@typescript-eslint/no-explicit-any": "off",
      "@typescript-eslint/no-unsafe-argument": "off",
      "@typescript-eslint/no-unsafe-assignment": "off",
      "@typescript-eslint/no-unsafe-call": "off",
      "@typescript-eslint/no-unsafe-member-access": "off",
      "@typescript-eslint/no-unsafe-return": "off",
    },
  },
);
