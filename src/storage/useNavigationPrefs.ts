import { useSyncExternalStore } from "react";
import { readNavigationPrefs, subscribeNavigationPrefs, type NavigationPrefs } from "./navigationPrefs";

/** The signed-in account's navigation preferences; re-renders on every change, other tabs' included. */
export function useNavigationPrefs(): NavigationPrefs {
  return useSyncExternalStore(subscribeNavigationPrefs, readNavigationPrefs, readNavigationPrefs);
}
