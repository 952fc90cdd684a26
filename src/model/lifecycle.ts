import { isRecord } from "./records";

/** The five project stages, in order. */
export const LIFECYCLE_STATES = ["draft", "engineering", "installation", "commissioning", "as_built"] as const;

export type LifecycleState = (typeof LIFECYCLE_STATES)[number];

export interface Lifecycle {
  state: LifecycleState;
  since: string | null;
  by: unknown;
  note: string | null;
  /** Set on a project whose lifecycle was made up when it was loaded. */
  migrated?: true;
  [key: string]: unknown;
}

export function isLifecycleState(value: unknown): value is LifecycleState {
  return typeof value === "string" && (LIFECYCLE_STATES as readonly string[]).includes(value);
}

export function emptyLifecycle(): Lifecycle {
  return { state: "draft", since: null, by: null, note: null };
}

/**
 * A stored lifecycle with a known stage is kept as it is; anything else becomes a migrated one,
 * in "engineering" when the project already has devices or cables.
 */
export function normalizeLifecycle(value: unknown, hasContent: boolean): Lifecycle {
  if (isRecord(value) && isLifecycleState(value.state)) return value as Lifecycle;
  return { state: hasContent ? "engineering" : "draft", since: null, by: null, note: null, migrated: true };
}
