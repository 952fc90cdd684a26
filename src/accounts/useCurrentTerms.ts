import { useEffect, useSyncExternalStore } from "react";
import { knownCurrentTerms, lookUpCurrentTermsOnce, subscribeCurrentTerms, type CurrentTerms } from "./terms";

/** The current terms of use (undefined until known); the first user starts the page's one lookup. */
export function useCurrentTerms(): CurrentTerms | null | undefined {
  const terms = useSyncExternalStore(subscribeCurrentTerms, knownCurrentTerms, knownCurrentTerms);
  useEffect(() => {
    void lookUpCurrentTermsOnce();
  }, []);
  return terms;
}
