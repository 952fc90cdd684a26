import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";
import { thirdPartyNotices } from "./scripts/build/thirdPartyNotices";

const root = fileURLToPath(new URL(".", import.meta.url));
const CONNECT_SRC_MARK = "%ZUNTA_CONNECT_SRC%";
const HASHED = "assets/[name]-[hash:8]";

export interface BuildSettings {
  version: string;
  /** The vendor's web site (an https origin) and privacy address: the only places links may open. */
  vendorSite: string;
  privacyMail: string;
  backendUrl: string;
  /** The hosted backend's public client key: not a secret, but a setting of the build. */
  backendPublishableKey: string;
  fileServiceUrl: string;
  storageUrl: string;
}

export function settingsPath(env: NodeJS.ProcessEnv = process.env): string {
  const override = env.ZUNTA_SETTINGS;
  return override ? resolve(override) : resolve(root, "settings/build.json");
}

const URL_KEYS = ["backendUrl", "fileServiceUrl", "storageUrl"] as const;

function isHttpUrl(value: unknown): value is string {
  if (typeof value !== "string") return false;
  try {
    const { protocol } = new URL(value);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}

function isHttpsOrigin(value: unknown): value is string {
  if (typeof value !== "string") return false;
  try {
    const url = new URL(value);
    return url.protocol === "https:" && url.origin === value;
  } catch {
    return false;
  }
}

// A bare address: it is written after "mailto:" both here and in the opener's scope.
const MAIL_ADDRESS = /^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}$/;

export function parseSettings(text: string, source: string): BuildSettings {
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch (e) {
    throw new Error(`build settings ${source}: ${(e as Error).message}`);
  }
  if (typeof raw !== "object" || raw === null || Array.isArray(raw)) {
    throw new Error(`build settings ${source}: not a JSON object`);
  }
  const { version, vendorSite, privacyMail, backendUrl, backendPublishableKey, fileServiceUrl, storageUrl } = raw as Record<
    string,
    unknown
  >;
  if (typeof version !== "string" || version === "") {
    throw new Error(`build settings ${source}: "version" must be a non-empty string`);
  }
  if (!isHttpsOrigin(vendorSite)) {
    throw new Error(`build settings ${source}: "vendorSite" must be an https origin without a path`);
  }
  if (typeof privacyMail !== "string" || !MAIL_ADDRESS.test(privacyMail)) {
    throw new Error(`build settings ${source}: "privacyMail" must be a plain mail address`);
  }
  // Sent in a header with every backend call: a blank or one with spaces is a mistake of the file.
  if (typeof backendPublishableKey !== "string" || !/^\S+$/.test(backendPublishableKey)) {
    throw new Error(`build settings ${source}: "backendPublishableKey" must be a non-empty key without spaces`);
  }
  const urls = { backendUrl, fileServiceUrl, storageUrl };
  for (const key of URL_KEYS) {
    if (!isHttpUrl(urls[key])) throw new Error(`build settings ${source}: "${key}" must be an http(s) URL`);
  }
  return { version, vendorSite, privacyMail, backendUrl, backendPublishableKey, fileServiceUrl, storageUrl } as BuildSettings;
}

// Origins the page may reach besides itself and the bridge, in policy order, without repeats.
export function connectSources(settings: BuildSettings): string[] {
  const backend = new URL(settings.backendUrl);
  const socket = new URL(backend.href);
  socket.protocol = backend.protocol === "https:" ? "wss:" : "ws:";
  const origins = [
    backend.origin,
    `${socket.protocol}//${socket.host}`,
    new URL(settings.fileServiceUrl).origin,
    new URL(settings.storageUrl).origin,
  ];
  return [...new Set(origins)];
}

function contentSecurityPolicy(settings: BuildSettings): Plugin {
  return {
    name: "zunta:content-security-policy",
    transformIndexHtml: {
      order: "pre",
      handler(html) {
        if (!html.includes(CONNECT_SRC_MARK)) {
          throw new Error(`index.html lacks the ${CONNECT_SRC_MARK} mark in its connect-src`);
        }
        return html.replace(CONNECT_SRC_MARK, connectSources(settings).join(" "));
      },
    },
  };
}

// The bridge must stay out of the browser build's startup path: fail the build if it stops being
// a chunk of its own that only a dynamic import reaches.
function lazyBridge(): Plugin {
  const bridgeModule = /[\\/]src[\\/]platform[\\/]bridge\.ts$/;
  return {
    name: "zunta:lazy-bridge",
    apply: "build",
    generateBundle(_options, bundle) {
      const chunks = Object.values(bundle).filter((item) => item.type === "chunk");
      const bridge = chunks.find((chunk) => chunk.facadeModuleId && bridgeModule.test(chunk.facadeModuleId));
      if (!bridge || !bridge.isDynamicEntry || !/^assets\/bridge-/.test(bridge.fileName)) {
        this.error("src/platform/bridge.ts must build into its own lazily loaded assets/bridge-*.js chunk");
      }
      const eager = chunks.find((chunk) => chunk.imports.includes(bridge.fileName));
      if (eager) this.error(`${eager.fileName} imports the bridge chunk statically`);
    },
  };
}

export default defineConfig(() => {
  const source = settingsPath();
  const settings = parseSettings(readFileSync(source, "utf8"), source);
  const output = {
    entryFileNames: `${HASHED}.js`,
    chunkFileNames: `${HASHED}.js`,
    assetFileNames: `${HASHED}[extname]`,
    // Letters and digits only, so a name splits cleanly at its last '-'.
    hashCharacters: "base36" as const,
  };
  const notices = thirdPartyNotices({ nativeList: resolve(root, "shell/notices/debian-packages.txt") });
  return {
    base: "/",
    plugins: [react(), contentSecurityPolicy(settings), lazyBridge(), notices.page],
    define: {
      "import.meta.env.ZUNTA_VERSION": JSON.stringify(settings.version),
      "import.meta.env.ZUNTA_VENDOR_SITE": JSON.stringify(settings.vendorSite),
      "import.meta.env.ZUNTA_PRIVACY_MAIL": JSON.stringify(settings.privacyMail),
      "import.meta.env.ZUNTA_BACKEND_URL": JSON.stringify(settings.backendUrl),
      "import.meta.env.ZUNTA_BACKEND_PUBLISHABLE_KEY": JSON.stringify(settings.backendPublishableKey),
      "import.meta.env.ZUNTA_FILE_SERVICE_URL": JSON.stringify(settings.fileServiceUrl),
    },
    build: {
      outDir: "dist",
      assetsDir: "assets",
      emptyOutDir: true,
      // Chunks take their module's name, so the lazily imported bridge lands in bridge-<hash>.js.
      rolldownOptions: { output },
    },
    worker: {
      format: "es" as const,
      // A worker's build makes chunks of its own (its language tables among them): named apart, so
      // that each of the page's chunks, one table per language, stays the only one of its name.
      rolldownOptions: { output: { ...output, chunkFileNames: "assets/worker-[name]-[hash:8].js" } },
      plugins: () => [notices.worker()],
    },
    test: {
      include: ["src/**/*.test.{ts,tsx}", "vite.config.test.ts"],
      environment: "node",
      // A guard against hangs, not a speed check: the suites share the machine with the builds.
      testTimeout: 30_000,
    },
  };
});
