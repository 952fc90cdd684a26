// The update state and preferences for views.
import { useSyncExternalStore } from "react";
import { updateController } from "./controller";
import { getUpdatePrefs, subscribeUpdatePrefs, type UpdatePrefs } from "./prefs";
import type { UpdateState } from "./state";

export function useUpdateState(): UpdateState {
  const controller = updateController();
  return useSyncExternalStore(controller.subscribe, controller.getState, controller.getState);
}

export function useUpdatePrefs(): UpdatePrefs {
  return useSyncExternalStore(subscribeUpdatePrefs, getUpdatePrefs, getUpdatePrefs);
}
