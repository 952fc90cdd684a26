// Publishing the committed state of the open editor for agent reads: only in the desktop build,
// and only while the current hydration names a project and this provider.
import { committedProject, type CommittedPublisher } from "../agent/committedProject";
import { isDesktop } from "../platform/runtimeInfo";
import { currentHydration, type HydrationState } from "../stores/projectHydration";

export interface PublicationEnvironment {
  desktop(): boolean;
  hydration(): HydrationState;
  publisher: CommittedPublisher;
}

const pageEnvironment: PublicationEnvironment = { desktop: isDesktop, hydration: currentHydration, publisher: committedProject };

/** Publishes `state` when it belongs to the hydrated project; answers the clean-up (the next change or unmount clears it). */
export function publishCommittedState(providerId: string, state: unknown, env: PublicationEnvironment = pageEnvironment): (() => void) | undefined {
  if (!env.desktop()) return undefined;
  const { projectId, generation, providerId: owner } = env.hydration();
  if (projectId === null || owner !== providerId) return undefined;
  env.publisher.publish({ projectId, generation, providerId, state });
  return () => env.publisher.clear();
}
