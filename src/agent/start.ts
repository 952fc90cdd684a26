// Called once by the page start-up: brings agent access back on when the user left it on. Only the
// persisted switch is read here; the agent host's modules load only when it is on.
import { getConsentIdb } from "./consentDatabase";

export interface RestoreOptions {
  storage?: { isSwitchedOn(): Promise<boolean> } | null;
  load?: () => Promise<{ getAgentAccess(): { restore(): Promise<void>; getState(): { enabled: boolean } } }>;
}

/** True when agent access ended up switched on. */
export async function restoreAgentAccess(options: RestoreOptions = {}): Promise<boolean> {
  const storage = options.storage === undefined ? getConsentIdb() : options.storage;
  if (storage === null) return false;
  let on: boolean;
  try {
    on = await storage.isSwitchedOn();
  } catch {
    return false;
  }
  if (!on) return false;
  const load = options.load ?? (() => import("./accessController"));
  const access = (await load()).getAgentAccess();
  await access.restore();
  return access.getState().enabled;
}
