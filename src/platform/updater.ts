// The updater client: the shell's updater and process plugins as the update flow uses them. Only
// the desktop build has them; each call loads the bindings on first use.
import { isDesktop, isStoreBuild } from "./runtimeInfo";

export interface UpdateHandle {
  readonly rid: number;
  readonly version: string;
  /** The release date as the manifest gives it, or null. */
  readonly date: string | null;
  /** Releases the native handle; safe to call more than once. */
  close(): Promise<void>;
}

export type CheckResult =
  | { supported: false }
  | { supported: true; currentVersion: string; available: false }
  | { supported: true; currentVersion: string; available: true; availableVersion: string; notes: string | null; update: UpdateHandle };

export interface InstallProgress {
  phase: "started" | "progress" | "finished";
  downloaded: number;
  /** The declared size, 0 when the server did not give one. */
  total: number;
}

const updaterAvailable = () => isDesktop() && !isStoreBuild();

function handleFor(rid: number, version: string, date: string | null): UpdateHandle {
  let closed: Promise<void> | null = null;
  return {
    rid,
    version,
    date,
    close() {
      closed ??= import("./plugins").then(({ closeResource }) => closeResource(rid)).catch(() => {
        // A handle the shell no longer knows is as good as closed.
      });
      return closed;
    },
  };
}

export async function checkForUpdate(): Promise<CheckResult> {
  if (!updaterAvailable()) return { supported: false };
  const { checkUpdate, getVersion } = await import("./plugins");
  const currentVersion = await getVersion();
  const offer = await checkUpdate();
  if (!offer) return { supported: true, currentVersion, available: false };
  return {
    supported: true,
    currentVersion,
    available: true,
    availableVersion: offer.version,
    notes: offer.body === "" ? null : offer.body,
    update: handleFor(offer.rid, offer.version, offer.date),
  };
}

/** Downloads and installs; the handle is released once the install succeeded (a failed one keeps it for a retry). */
export async function installUpdate(update: UpdateHandle, onProgress: (progress: InstallProgress) => void): Promise<void> {
  const { downloadAndInstallUpdate } = await import("./plugins");
  let downloaded = 0;
  let total = 0;
  await downloadAndInstallUpdate(update.rid, (event) => {
    if (event.event === "Started") {
      total = event.data.contentLength ?? 0;
      downloaded = 0;
      onProgress({ phase: "started", downloaded, total });
    } else if (event.event === "Progress") {
      downloaded += event.data.chunkLength;
      onProgress({ phase: "progress", downloaded, total });
    } else if (event.event === "Finished") {
      onProgress({ phase: "finished", downloaded, total });
    }
  });
  await update.close();
}

/** Restarts the program (desktop build only; does nothing elsewhere). */
export async function relaunchApp(): Promise<void> {
  if (!isDesktop()) return;
  const { restartProgram } = await import("./plugins");
  await restartProgram();
}
