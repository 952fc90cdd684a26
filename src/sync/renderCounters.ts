// How far the editor has rendered the changes dispatched to it: the merge engine waits until the
// view has caught up before it compares or replaces the document.
let dispatched = 0;
let rendered = 0;

export function noteDispatched(): void {
  dispatched += 1;
}

export function dispatchedCount(): number {
  return dispatched;
}

/** The editor rendered every change up to `count`; an older report never moves it back. */
export function noteRendered(count: number): void {
  if (Number.isFinite(count) && count > rendered) rendered = count;
}

export function isRenderSettled(): boolean {
  return rendered >= dispatched;
}
