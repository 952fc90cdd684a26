import { useSyncExternalStore } from "react";

/** The phone form of views and dialogs: a small screen, or a short one with a coarse pointer. */
export const PHONE_QUERY = "(max-width: 640px), (max-height: 500px) and (pointer: coarse)";

function matches(query: string): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function" && window.matchMedia(query).matches;
}

/** Whether the media query matches now; re-renders when that changes. False without a window. */
export function useMediaQuery(query: string): boolean {
  return useSyncExternalStore(
    (listener) => {
      if (typeof window === "undefined" || typeof window.matchMedia !== "function") return () => {};
      const list = window.matchMedia(query);
      list.addEventListener("change", listener);
      return () => list.removeEventListener("change", listener);
    },
    () => matches(query),
    () => false,
  );
}

export const isPhoneScreen = (): boolean => matches(PHONE_QUERY);
