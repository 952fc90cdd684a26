/** Defined by the desktop shell at document start; its presence marks the desktop build. */
export interface DesktopFlag {
  readonly ipc: string;
}

declare global {
  interface Window {
    __ZUNTA_DESKTOP__?: DesktopFlag;
  }
}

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
