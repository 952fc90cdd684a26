// Logos of printed pages: a data URL as it is, or a project file loaded through the file cache as
// a data URL (one load per file for the page's life; a failed load is tried again next time).
import { createContext, useContext, useEffect, useState } from "react";
import { downloadProjectFileAsDataUrl, uploadProjectFile } from "../cloud/projectFiles";
import { readFileAsDataUrl } from "../platform/fileBridge";
import { storeLogo, type LogoLoad, type LogoProject, type StoredLogo } from "./pageModel";

export type LogoLoader = (fileId: string) => Promise<string | null>;

/** How pages load file logos; tests and snapshots may give their own. */
export const LogoLoaderContext = createContext<LogoLoader>(downloadProjectFileAsDataUrl);

const loads = new Map<LogoLoader, Map<string, Promise<string | null>>>();

/** The file's load, shared by every page that shows it. */
export function loadLogoFile(fileId: string, loader: LogoLoader): Promise<string | null> {
  let byFile = loads.get(loader);
  if (!byFile) loads.set(loader, (byFile = new Map<string, Promise<string | null>>()));
  let load = byFile.get(fileId);
  if (!load) {
    load = loader(fileId).then(
      (url) => {
        if (!url) byFile.delete(fileId);
        return url;
      },
      (error: unknown) => {
        byFile.delete(fileId);
        console.warn("[print] logo file could not be loaded", error);
        return null;
      },
    );
    byFile.set(fileId, load);
  }
  return load;
}

export interface LogoState {
  url: string | null;
  /** The file load in progress or done; null for a data URL or no logo. */
  load: LogoLoad;
  /** `none` without a logo; a file is `loading` until it is `ready` or `unavailable`. */
  state: "none" | "loading" | "ready" | "unavailable";
}

/** The logo to show: the data URL, else the file's once loaded. */
export function useLogo(dataUrl: string | null | undefined, fileId: string | null | undefined): LogoState {
  const loader = useContext(LogoLoaderContext);
  const load = !dataUrl && fileId ? loadLogoFile(fileId, loader) : null;
  const [loaded, setLoaded] = useState<{ fileId: string; url: string | null } | null>(null);
  useEffect(() => {
    if (!load || !fileId) return undefined;
    let live = true;
    void load.then((url) => live && setLoaded({ fileId, url }));
    return () => {
      live = false;
    };
  }, [load, fileId]);
  if (dataUrl) return { url: dataUrl, load: null, state: "ready" };
  if (!load) return { url: null, load: null, state: "none" };
  const done = loaded && loaded.fileId === fileId ? loaded : null;
  return { url: done?.url ?? null, load, state: !done ? "loading" : done.url ? "ready" : "unavailable" };
}

/** Stores a chosen logo file for the title block (see `storeLogo`). */
export function storeProjectLogo(file: File, project: LogoProject): Promise<StoredLogo> {
  return storeLogo(file, project, {
    upload: (projectId, blob) => uploadProjectFile(projectId, "project_logo", blob),
    readAsDataUrl: readFileAsDataUrl,
  });
}
