// The open project's state as last committed by its editor, for agent reads outside React. The
// project provider publishes it (desktop build only) and clears it when the state or the provider
// changes; a reader compares project, generation and provider with the current hydration.

export interface CommittedProjectState<S = unknown> {
  readonly projectId: string;
  readonly generation: number;
  readonly providerId: string;
  readonly state: S;
}

export interface CommittedPublisher<S = unknown> {
  publish(record: { projectId: string; generation: number; providerId: string; state: S }): void;
  clear(): void;
  read(): CommittedProjectState<S> | null;
}

export function createCommittedPublisher<S = unknown>(): CommittedPublisher<S> {
  let held: CommittedProjectState<S> | null = null;
  return {
    publish({ projectId, generation, providerId, state }) {
      held = Object.freeze({ projectId, generation, providerId, state });
    },
    clear() {
      held = null;
    },
    read: () => held,
  };
}

export const committedProject: CommittedPublisher = createCommittedPublisher();
