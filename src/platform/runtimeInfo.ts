// Which build this page runs in. Everything else asks here instead of testing the environment.
import { translate } from "../i18n";
import { desktopFlag } from "./desktopFlag";

export { desktopFlag, type DesktopFlag } from "./desktopFlag";

export type Bridge = typeof import("./bridge");
export type Runtime = "desktop" | "web";
export type Platform = "iOS" | "Android" | "macOS" | "Windows" | "Linux" | "other";
export type Distribution = "direct" | "store";

export interface RuntimeInfo {
  version: string;
  runtime: Runtime;
  platform: Platform;
  arch: null;
  mode: "production";
  distribution: Distribution;
}

/** The version this page was built with. */
export const BUILD_VERSION: string = import.meta.env.ZUNTA_VERSION;

// A widened constant: the update and support views also handle "store".
export const distribution = "direct" as Distribution;

/** The runtime's name as shown; translated when read, never while a module is evaluated. */
export const RUNTIME_LABELS: Readonly<Record<Runtime, string>> = Object.freeze({
  get desktop() {
    return translate("App desktop");
  },
  get web() {
    return translate("App web");
  },
});

export function isDesktop(): boolean {
  return desktopFlag() !== undefined;
}

export function isStoreBuild(): boolean {
  return distribution === "store";
}

/** The bridge is its own chunk, fetched only by the desktop build. */
export function loadBridge(): Promise<Bridge> {
  return import("./bridge");
}

interface NavigatorFacts {
  userAgentData?: { platform?: string };
  platform?: string;
  userAgent?: string;
  maxTouchPoints?: number;
}

function pageNavigator(): NavigatorFacts | undefined {
  return typeof navigator === "undefined" ? undefined : navigator;
}

export function coarsePlatform(facts: NavigatorFacts | undefined = pageNavigator()): Platform {
  if (!facts) return "other";
  const text = [facts.userAgentData?.platform, facts.platform, facts.userAgent].filter(Boolean).join(" ");
  if (/iPhone|iPad|iPod/i.test(text)) return "iOS";
  if (/Android/i.test(text)) return "Android";
  // iPads ask for the desktop site and then report a Mac; only they have touch points.
  if (/Mac/i.test(text)) return (facts.maxTouchPoints ?? 0) > 1 ? "iOS" : "macOS";
  if (/Win/i.test(text)) return "Windows";
  if (/Linux/i.test(text)) return "Linux";
  return "other";
}

async function desktopVersion(): Promise<string> {
  try {
    const { getVersion } = await import("./plugins");
    return await getVersion();
  } catch (e) {
    console.warn("the shell did not tell its version; showing the built-in one", e);
    return BUILD_VERSION;
  }
}

async function readRuntimeInfo(): Promise<RuntimeInfo> {
  const desktop = isDesktop();
  return {
    version: desktop ? await desktopVersion() : BUILD_VERSION,
    runtime: desktop ? "desktop" : "web",
    platform: coarsePlatform(),
    arch: null,
    mode: "production",
    distribution,
  };
}

let cached: Promise<RuntimeInfo> | undefined;

export function getRuntimeInfo(): Promise<RuntimeInfo> {
  cached ??= readRuntimeInfo();
  return cached;
}

export async function getAppVersion(): Promise<string> {
  return (await getRuntimeInfo()).version;
}
