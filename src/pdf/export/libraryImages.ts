// Product images loading for print register here so a capture can wait for them. Until the library
// image store exists nothing is ever pending, so the wait resolves at once.
const pending = new Set<Promise<unknown>>();

/** Resolves when every pending print load has finished, or at the time-out (then the set is cleared). */
export async function waitForLibraryImages(timeoutMs = 30_000): Promise<void> {
  if (pending.size === 0) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timedOut = new Promise<"timeout">((resolve) => (timer = setTimeout(() => resolve("timeout"), timeoutMs)));
  const outcome = await Promise.race([Promise.allSettled([...pending]).then(() => "done" as const), timedOut]);
  clearTimeout(timer);
  if (outcome === "timeout") pending.clear();
}
