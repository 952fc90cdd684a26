// A product photo for a view: on screen a leased object URL (settled when the image has loaded,
// failed or gone away), for print a data URI whose loading the page capture waits for.
import { useEffect, useState } from "react";
import { trackLibraryImageLoad } from "../../library/imageLoads";
import { getLibraryImageStore } from "../../librarySync/libraryImageStore";
import { userLibrary } from "../../librarySync/userLibrary";
import { useLibraryVersion } from "../useLibrary";

export type LibraryImageStatus = "none" | "loading" | "ready" | "unavailable";

export interface LibraryImageView {
  status: LibraryImageStatus;
  url: string | null;
  /** Call when the image has loaded or failed, so its decode slot frees at once. */
  settle(): void;
}

const nothing = () => {};

export function useLibraryImage(assetId: string | null | undefined, medium: "screen" | "print" = "screen"): LibraryImageView {
  useLibraryVersion();
  const scope = userLibrary.getScope();
  const [shown, setShown] = useState<{ key: string; view: LibraryImageView } | null>(null);
  const key = assetId && scope ? `${medium}|${scope}|${assetId}` : null;

  useEffect(() => {
    if (!key || !assetId || !scope) return undefined;
    let live = true;
    const store = getLibraryImageStore();
    if (medium === "print") {
      const load = store.getDataUrl(scope, assetId);
      trackLibraryImageLoad(load);
      void load.then((url) => {
        if (live) setShown({ key, view: { status: url ? "ready" : "unavailable", url, settle: nothing } });
      });
      return () => {
        live = false;
      };
    }
    let settle = nothing;
    void store.lease(scope, assetId).then((lease) => {
      if (!live) {
        lease?.settle();
        return;
      }
      settle = lease?.settle ?? nothing;
      setShown({ key, view: lease ? { status: "ready", url: lease.url, settle: lease.settle } : { status: "unavailable", url: null, settle: nothing } });
    });
    return () => {
      live = false;
      settle();
    };
  }, [key, assetId, scope, medium]);

  if (!key) return { status: "none", url: null, settle: nothing };
  return shown?.key === key ? shown.view : { status: "loading", url: null, settle: nothing };
}
