// The open editor as agent access reaches it: at most one handle, published by the project
// provider in the desktop build, through which an approved proposal reads the current state and is
// dispatched synchronously.
import { useEffect, useLayoutEffect, useRef } from "react";
import { flushSync } from "react-dom";
import { isDesktop } from "../platform/runtimeInfo";

export interface EditorHandle<S = unknown, A = unknown> {
  readonly providerId: string;
  readState(): S;
  canEdit(): boolean;
  /** Completes pending rendering work synchronously. */
  flush(): void;
  /** Dispatches through the editor's pipeline and answers the state after it. */
  dispatch(action: A): S;
}

export interface EditorFunctions<S, A> {
  readState(): S;
  canEdit(): boolean;
  dispatch(action: A): unknown;
}

export interface EditorRegistry {
  current(): EditorHandle | null;
  publish(handle: EditorHandle): void;
  /** Clears only this handle: a newer editor's stays. */
  clear(handle: EditorHandle): void;
}

export function createEditorRegistry(): EditorRegistry {
  let held: EditorHandle | null = null;
  return {
    current: () => held,
    publish(handle) {
      held = handle;
    },
    clear(handle) {
      if (held === handle) held = null;
    },
  };
}

export const editorRegistry: EditorRegistry = createEditorRegistry();

/** A frozen handle whose members always call the latest of the provider's functions. */
export function editorHandle<S, A>(providerId: string, latest: () => EditorFunctions<S, A>): EditorHandle<S, A> {
  return Object.freeze({
    providerId,
    readState: () => latest().readState(),
    canEdit: () => latest().canEdit(),
    flush: () => flushSync(() => {}),
    dispatch(action: A): S {
      flushSync(() => {
        latest().dispatch(action);
      });
      return latest().readState();
    },
  });
}

/** Called by the project provider on every render; publishes while it is mounted (desktop only). */
export function usePublishOpenEditor<S, A>(providerId: string, functions: EditorFunctions<S, A>, registry: EditorRegistry = editorRegistry, desktop: () => boolean = isDesktop): void {
  const latest = useRef(functions);
  useLayoutEffect(() => {
    latest.current = functions;
  });
  useEffect(() => {
    if (!providerId || !desktop()) return undefined;
    const handle = editorHandle(providerId, () => latest.current) as EditorHandle;
    registry.publish(handle);
    return () => registry.clear(handle);
  }, [providerId, registry, desktop]);
}
