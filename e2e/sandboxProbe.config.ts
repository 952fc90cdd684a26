// The sandbox probe page: the real page with its App replaced by src/testing/SandboxProbeApp.tsx
// and without the gates. The browser test serves it at the root; the desktop test build embeds it
// under /__test__/sandbox/ (shell/CMakeLists.txt builds it with `--base /__test__/sandbox/`).
import { defineConfig, mergeConfig, type UserConfig } from "vite";
import pageConfig from "../vite.config";
import { modulesReplaced } from "./modulesReplaced";

export const SANDBOX_PROBE_REPLACEMENTS = {
  "src/App/App.tsx": "src/testing/SandboxProbeApp.tsx",
  "src/App/gates.tsx": "src/testing/OpenGates.tsx",
};

export default defineConfig((env) => {
  const base: UserConfig = pageConfig(env);
  return mergeConfig(base, { plugins: [modulesReplaced(SANDBOX_PROBE_REPLACEMENTS)] });
});
