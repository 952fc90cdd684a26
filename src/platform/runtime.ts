/** Defined by the desktop shell at document start; its presence marks the desktop build. */
export interface DesktopFlag {
  readonly ipc: string;
}

declare global {
  interface Window {
    __ZUNTA_DESKTOP__?: DesktopFlag;
  }
}

export type Bridge = typeof import("./bridge");

/** The version this page was built with. */
export const builtInVersion: string = import.meta.env.ZUNTA_VERSION;

export function desktopFlag(): DesktopFlag | undefined {
  try {
    const flag: unknown = window.__ZUNTA_DESKTOP__;
    if (typeof flag === "object" && flag !== null && typeof (flag as DesktopFlag).ipc === "string") {
      return flag as DesktopFlag;
    }
  } catch {
    // No window (or a hostile getter): not the desktop build.
  }
  return undefined;
}

export function isDesktop(): boolean {
  return desktopFlag() !== undefined;
}

/** The bridge is its own chunk, fetched only by the desktop build. */
export function loadBridge(): Promise<Bridge> {
  return import("./bridge");
}

/** The running application's version: the shell's answer on the desktop, else the built-in one. */
export async function appVersion(): Promise<string> {
  if (!isDesktop()) return builtInVersion;
  const { invoke } = await loadBridge();
  const version = await invoke<unknown>("plugin:app|version");
  if (typeof version !== "string") throw new Error("plugin:app|version answered a non-string");
  return version;
}
