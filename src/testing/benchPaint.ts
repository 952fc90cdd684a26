// Timing helpers of the view benchmarks' pages: a step ends at the first frame painted after the
// view shows what it should, so every goal and its baseline are measured to the same point.

/** Resolves with the time of the frame after `ready()` first holds. */
export function painted(ready: () => boolean): Promise<number> {
  return new Promise((resolve) => {
    const check = () => {
      if (!ready()) {
        requestAnimationFrame(check);
        return;
      }
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0));
    };
    check();
  });
}

/** Milliseconds from `start()` to the painted frame showing `ready()`. */
export async function timed(start: () => void, ready: () => boolean): Promise<number> {
  const begin = performance.now();
  start();
  return (await painted(ready)) - begin;
}

/** Sets an input's value as typing does, so React's change handler sees it. */
export function typeInto(input: HTMLInputElement, value: string): void {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  setter.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}
