// The exports probe page: the real page with its App replaced by src/testing/ExportsProbeApp.tsx and
// without the gates. The browser test builds the same page itself; the desktop test build embeds it
// under /__test__/exports/ (shell/CMakeLists.txt builds it with `--base /__test__/exports/`).
import { defineConfig, mergeConfig, type UserConfig } from "vite";
import pageConfig from "../vite.config";
import { modulesReplaced } from "./modulesReplaced";

export const EXPORTS_PROBE_REPLACEMENTS = {
  "src/App/App.tsx": "src/testing/ExportsProbeApp.tsx",
  "src/App/gates.tsx": "src/testing/OpenGates.tsx",
};

export default defineConfig((env) => {
  const base: UserConfig = pageConfig(env);
  return mergeConfig(base, { plugins: [modulesReplaced(EXPORTS_PROBE_REPLACEMENTS)] });
});
