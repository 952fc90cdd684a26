// Product photos loading for print register here, so that a page capture can wait for them. The
// views' image hook registers; the PDF pipeline waits.
const pending = new Set<Promise<unknown>>();

/** Counts the load as pending until it settles. */
export function trackLibraryImageLoad(load: Promise<unknown>): void {
  const settled = load.then(
    () => undefined,
    () => undefined,
  );
  pending.add(settled);
  void settled.then(() => pending.delete(settled));
}

/** Resolves when every pending print load has finished, or at the time-out (then the set is cleared). */
export async function waitForLibraryImages(timeoutMs = 30_000): Promise<void> {
  if (pending.size === 0) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timedOut = new Promise<"timeout">((resolve) => (timer = setTimeout(() => resolve("timeout"), timeoutMs)));
  // Loads registered while waiting are waited for as well.
  const allDone = async () => {
    while (pending.size > 0) await Promise.allSettled([...pending]);
    return "done" as const;
  };
  const outcome = await Promise.race([allDone(), timedOut]);
  clearTimeout(timer);
  if (outcome === "timeout") pending.clear();
}
