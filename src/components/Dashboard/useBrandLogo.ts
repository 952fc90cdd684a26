// A brand logo as an object URL for an <img>: loaded through the file cache, revoked when the view
// goes away or the asset changes.
import { useEffect, useState } from "react";
import { loadBrandLogo } from "../../cloud/brandLogos";

export type BrandLogoStatus = "none" | "loading" | "ready" | "unavailable";

export interface BrandLogoState {
  status: BrandLogoStatus;
  url: string | null;
}

interface Loaded {
  assetId: string;
  url: string | null;
}

export function useBrandLogo(assetId: string | null): BrandLogoState {
  const [loaded, setLoaded] = useState<Loaded | null>(null);

  useEffect(() => {
    if (!assetId) return undefined;
    let current = true;
    let url: string | null = null;
    void loadBrandLogo(assetId).then((logo) => {
      if (!current) return;
      url = logo ? URL.createObjectURL(logo.blob) : null;
      setLoaded({ assetId, url });
    });
    return () => {
      current = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [assetId]);

  if (!assetId) return { status: "none", url: null };
  if (loaded?.assetId !== assetId) return { status: "loading", url: null };
  return loaded.url ? { status: "ready", url: loaded.url } : { status: "unavailable", url: null };
}
