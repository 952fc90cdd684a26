// A project made as a copy of another (a duplicate, or a recovery copy restored as a new project)
// starts its own governance: its stage is kept but starts now, it has no revisions, and its audit
// log holds only the event that says where it came from.
import { currentActor } from "../audit/actor";
import { cut } from "../audit/summaries";
import type { ProjectBundle } from "../model/bundle";
import { auditEventId } from "../model/ids";
import { isLifecycleState } from "../model/lifecycle";
import { isRecord } from "../model/records";

export interface CopySource {
  name: string;
  projectId: string | null;
  /** Ends the audit seed: "dup" for a duplicate, "rec" for a restored recovery copy. */
  seedSuffix: string;
}

export function resetCopyGovernance(bundle: ProjectBundle, source: CopySource, now: number = Date.now()): ProjectBundle {
  const at = new Date(now).toISOString();
  const actor = currentActor();
  const stored = isRecord(bundle.lifecycle) ? bundle.lifecycle.state : undefined;
  const state = isLifecycleState(stored) ? stored : null;
  const name = cut(source.name);
  return {
    ...bundle,
    lifecycle: { state: state ?? "draft", since: at, by: actor, note: null },
    auditEvents: [
      {
        id: auditEventId(`${now.toString(36)}-${source.seedSuffix}`),
        at,
        actor,
        type: "project_duplicated",
        domain: "project",
        target: { type: "project", id: null, label: name },
        summary: `Progetto creato come copia di "${name}"`,
        meta: { sourceProjectId: source.projectId, sourceLifecycle: state },
      },
    ],
    revisions: [],
  };
}
