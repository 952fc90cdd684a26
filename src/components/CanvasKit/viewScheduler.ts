// The animation-frame view write shared by the zoomable canvases: a pan or wheel step writes the
// transform once per frame, and the view reaches component state only when the gesture settles.
// A pending commit is skipped when a newer step happened since (the newer step commits itself).
// Its wait starts once the step's frame has been drawn: on a heavy drawing a frame can outlast the
// wait, and a commit let through between two steps of one gesture redraws everything at once.
import type { View } from "./navigation";

export interface ViewSchedulerDeps {
  /** Writes the view to the drawing (the SVG transform). */
  apply(view: View): void;
  /** Hands the view to component state. */
  commit(view: View): void;
  requestFrame?: (run: () => void) => number;
  cancelFrame?: (handle: number) => void;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (handle: unknown) => void;
}

export interface ViewScheduler {
  /** Draws the view in the next animation frame (the latest view of the frame wins). */
  write(view: View): void;
  /** Commits the view `delay` ms after the last call's frame was drawn (the call, when none is pending), unless a newer step came first. */
  commitLater(view: View, delay?: number): void;
  /** A newer step of another gesture (a drag): a pending commit is dropped. */
  step(): void;
  /** Drops what is pending (the zoom buttons apply at once). */
  cancel(): void;
  dispose(): void;
}

export function createViewScheduler(deps: ViewSchedulerDeps): ViewScheduler {
  const requestFrame = deps.requestFrame ?? ((run: () => void) => requestAnimationFrame(run));
  const cancelFrame = deps.cancelFrame ?? ((handle: number) => cancelAnimationFrame(handle));
  const setTimer = deps.setTimer ?? ((run: () => void, ms: number) => setTimeout(run, ms));
  const clearTimer = deps.clearTimer ?? ((handle: unknown) => clearTimeout(handle as ReturnType<typeof setTimeout>));
  let frame = 0;
  let framed: View | null = null;
  let timer: unknown = null;
  let steps = 0;
  /** The pending commit's wait, started once the pending frame is drawn. */
  let afterFrame: (() => void) | null = null;
  const dropTimer = () => {
    if (timer !== null) clearTimer(timer);
    timer = null;
    afterFrame = null;
  };
  return {
    write(view) {
      framed = view;
      if (frame) return;
      frame = requestFrame(() => {
        frame = 0;
        if (framed) deps.apply(framed);
        framed = null;
        const wait = afterFrame;
        afterFrame = null;
        // A task queued in the frame runs once the frame is drawn.
        if (wait) timer = setTimer(wait, 0);
      });
    },
    commitLater(view, delay = 120) {
      dropTimer();
      steps += 1;
      const at = steps;
      const wait = () => {
        timer = setTimer(() => {
          timer = null;
          if (at === steps) deps.commit(view);
        }, delay);
      };
      if (frame) afterFrame = wait;
      else wait();
    },
    step() {
      steps += 1;
    },
    cancel() {
      dropTimer();
      steps += 1;
    },
    dispose() {
      dropTimer();
      if (frame) cancelFrame(frame);
      frame = 0;
      framed = null;
    },
  };
}
