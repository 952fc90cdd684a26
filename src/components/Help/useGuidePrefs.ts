import { useEffect, useSyncExternalStore } from "react";
import { guidePrefs, watchOtherWindows, type GuidePrefs } from "../../help/guidePrefs";

/** The guide preferences, kept current, also when another window changes them. */
export function useGuidePrefs(): GuidePrefs {
  useEffect(() => watchOtherWindows(guidePrefs), []);
  return useSyncExternalStore(guidePrefs.subscribe, guidePrefs.read, guidePrefs.read);
}
