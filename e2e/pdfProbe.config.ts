// The PDF probe page: the real page with its App replaced by src/testing/PdfProbeApp.tsx and
// without the gates. The browser test serves it at the root; the desktop test build embeds it under
// /__test__/pdf/ (shell/CMakeLists.txt runs `vite build --config e2e/pdfProbe.config.ts --base …`).
import { defineConfig, mergeConfig, type UserConfig } from "vite";
import pageConfig from "../vite.config";
import { modulesReplaced } from "./modulesReplaced";

export const PDF_PROBE_REPLACEMENTS = {
  "src/App/App.tsx": "src/testing/PdfProbeApp.tsx",
  "src/App/gates.tsx": "src/testing/OpenGates.tsx",
};

export default defineConfig((env) => {
  const base: UserConfig = pageConfig(env);
  return mergeConfig(base, { plugins: [modulesReplaced(PDF_PROBE_REPLACEMENTS)], build: { chunkSizeWarningLimit: 2048 } });
});
