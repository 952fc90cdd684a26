// The entry module's steps. Each starts only when the one before has finished, so the language
// table and the library cache are ready before any module of the main bundle runs.
import type { DeviceWipeResult } from "./deviceWipe";

export interface StartupSteps {
  guardInput(): void;
  wipeDevice(): Promise<DeviceWipeResult | null>;
  loadLanguage(): Promise<void>;
  openLibraryCache(): Promise<unknown>;
  importMain(): Promise<unknown>;
}

export async function runStartup(steps: StartupSteps, target: Window = window): Promise<void> {
  steps.guardInput();
  target.__zuntaDeviceWipeResult = await steps.wipeDevice().catch(() => null);
  await steps.loadLanguage();
  try {
    await steps.openLibraryCache();
  } catch (e) {
    // The library then keeps its keys in local storage.
    console.warn("[library] cache not opened", e);
  }
  await steps.importMain();
}
