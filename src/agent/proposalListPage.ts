// The page's single list controller and approve-all run, over the proposal inbox, the signed-in
// account, the active approval, the save and sync state and the shell bridge. Desktop build only,
// created on first use.
import { getPersistenceState } from "../provider/mutationBus";
import { getSessionLocalId, getSyncState } from "../provider/syncState";
import { getLocalDataOwner, subscribeLocalDataOwner } from "../storage/localDataOwner";
import { getProjectMeta, loadProjectBundle, PROJECT_LIST_CHANGED } from "../storage/projectStore";
import { currentHydration } from "../stores/projectHydration";
import { editorRegistry } from "./editorRegistry";
import { getActiveApproval } from "./proposalApproval";
import { createApprovalRun, createProposalsController, isProjectSaved, proposalPersistence, type ApprovalRun, type PersistenceDeps, type ProposalsController } from "./proposalList";
import { getProposalSources } from "./proposalSources";
import { shellBridge } from "./shellBridge";

const persistenceDeps: PersistenceDeps = {
  hydration: currentHydration,
  editor: () => editorRegistry.current(),
  persistenceState: getPersistenceState,
  sessionLocalId: getSessionLocalId,
  syncStatus: () => getSyncState().status,
  loadBundle: (id) => loadProjectBundle(id),
  getMeta: getProjectMeta,
};

let controller: ProposalsController | null = null;
let run: ApprovalRun | null = null;

export function getProposalsController(): ProposalsController {
  controller ??= createProposalsController({
    inbox: getProposalSources().inbox,
    getOwner: getLocalDataOwner,
    subscribeOwner: subscribeLocalDataOwner,
    getActiveApproval,
    persistence: (record) => proposalPersistence(record, persistenceDeps),
    onProjectCreated: () => window.dispatchEvent(new Event(PROJECT_LIST_CHANGED)),
  });
  return controller;
}

export function getApprovalRun(): ApprovalRun {
  run ??= createApprovalRun({
    controller: getProposalsController(),
    getOwner: getLocalDataOwner,
    subscribeOwner: subscribeLocalDataOwner,
    nav: shellBridge,
    saved: (localId) => isProjectSaved(localId, persistenceDeps),
  });
  return run;
}
