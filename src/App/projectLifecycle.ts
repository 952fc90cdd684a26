// Opening and closing the one open project: what the frame does before it mounts a project's
// provider and after the user leaves it. Plain TypeScript over injected dependencies, so the
// frame's tests drive it without databases.
import type { ProjectBundle } from "../model/bundle";
import type { LocalWriteGrant } from "../storage/localDataOwner";
import type { ProjectMeta } from "../storage/projectStore";
import { LOCAL_PROJECT_ROLE } from "../audit/roles";
import { translate } from "../i18n";
import { errorMessage } from "../platform/errorMessage";
import { projectLibraryScope } from "../librarySync/libraryScope";
import { initialView, type ViewId } from "../goTo/views";
import { linkBelongsTo } from "../sync/cloudSession";

export interface OpenedProject {
  id: string;
  name: string;
  /** The stored document; an empty object when nothing is stored (the provider then starts empty). */
  initialProject: ProjectBundle | Record<string, never>;
  canEdit: boolean;
  accessRole: string;
  view: ViewId;
  /** The library scope the project works in (null when nobody is known to own it). */
  libraryScope: string | null;
}

export interface OpeningDependencies {
  getProjectMeta(id: string): Promise<ProjectMeta | undefined>;
  /** Null when nothing is stored; throws when the document cannot be read. */
  loadProjectBundle(id: string): Promise<ProjectBundle | null>;
  clearGeometryCache(): void;
  beginProjectHydration(id: string): unknown;
  hydrateCatalogStores(document: Partial<ProjectBundle>): void;
  isPhoneScreen(): boolean;
  rememberRecentProject(id: string): void;
  /** The signed-in account, whose personal library a local project uses. */
  currentUserId?(): string | null;
}

// Roles that open a cloud project without the edit right.
const READ_ONLY_ROLES: ReadonlySet<string> = new Set(["viewer", "technician"]);

/**
 * Reads the project and fills the catalog stores for it; null when there is no such project of the
 * signed-in account, or when `stillWanted` answers false once the reads are done (another opening
 * came meanwhile: its stores must not be overwritten). A document that cannot be read throws: it
 * is never taken for an empty project, which the next save would write over the stored one.
 */
export async function openProject(id: string, deps: OpeningDependencies, stillWanted: () => boolean = () => true): Promise<OpenedProject | null> {
  const meta = await deps.getProjectMeta(id);
  if (!meta) return null;
  const document = await deps.loadProjectBundle(id);
  if (!stillWanted()) return null;
  deps.clearGeometryCache();
  deps.beginProjectHydration(id);
  deps.hydrateCatalogStores(document ?? {});
  const role = typeof meta.cloudAccessRole === "string" && meta.cloudAccessRole !== "" ? meta.cloudAccessRole : null;
  const userId = deps.currentUserId?.() ?? null;
  // The role binds only a copy linked for this account: a local project, or a copy another account
  // linked (its changes never reach the cloud from here), stays editable. The backend's row
  // security still decides what reaches the cloud.
  const roleBinds = typeof meta.cloudProjectId === "string" && meta.cloudProjectId !== "" && linkBelongsTo(meta, userId);
  const opened: OpenedProject = {
    id,
    name: meta.name,
    initialProject: document ?? {},
    canEdit: !roleBinds || role === null || !READ_ONLY_ROLES.has(role),
    accessRole: role ?? LOCAL_PROJECT_ROLE,
    view: initialView(deps.isPhoneScreen()),
    libraryScope: projectLibraryScope(meta, userId),
  };
  deps.rememberRecentProject(id);
  return opened;
}

/** How long closing waits for the final save before it gives up and keeps the project open. */
export const FINAL_SAVE_TIMEOUT_MS = 20_000;

export interface ClosingDependencies {
  persistBlockReason(projectId: string): string | null;
  saveProjectBundle(id: string, bundle: ProjectBundle, grant: LocalWriteGrant | null): Promise<void>;
  /** A write grant of the signed-in account; throws when nobody is signed in. */
  issueLocalWriteGrant(): LocalWriteGrant;
  timeoutMs?: number;
}

export type CloseOutcome = { ok: true } | { ok: false; message: string };

/** The document to save when closing, or how to build it (its failure is a failed save). */
export type FinalDocument = ProjectBundle | (() => ProjectBundle | null) | null | undefined;

function failureText(error: unknown): string {
  return errorMessage(error, translate("Salvataggio locale non riuscito."));
}

type FinalSaveOutcome = { ok: true } | { ok: false; reason: string };

// The final save itself: skipped when blocked, bounded in time, a failure answered with its reason.
async function finalSave(projectId: string, finalDocument: FinalDocument, deps: ClosingDependencies): Promise<FinalSaveOutcome> {
  if (!finalDocument || deps.persistBlockReason(projectId) !== null) return { ok: true };
  let timer: ReturnType<typeof setTimeout> | undefined;
  const deadline = new Promise<never>((_, reject) => {
    timer = setTimeout(
      () => reject(new Error(translate("Il salvataggio non ha risposto in tempo."))),
      deps.timeoutMs ?? FINAL_SAVE_TIMEOUT_MS,
    );
  });
  try {
    const save = Promise.resolve().then(() => {
      const document = typeof finalDocument === "function" ? finalDocument() : finalDocument;
      return document ? deps.saveProjectBundle(projectId, document, deps.issueLocalWriteGrant()) : undefined;
    });
    await Promise.race([save, deadline]);
    return { ok: true };
  } catch (error) {
    return { ok: false, reason: failureText(error) };
  } finally {
    clearTimeout(timer);
  }
}

/**
 * The final save of a project being closed. A blocked save is skipped (the scheduler already
 * holds the state); a failed one, or one that does not answer in time, is reported and the
 * project must stay open: the user keeps the data and can try again.
 */
export async function saveBeforeClose(projectId: string, finalDocument: FinalDocument, deps: ClosingDependencies): Promise<CloseOutcome> {
  const outcome = await finalSave(projectId, finalDocument, deps);
  if (outcome.ok) return outcome;
  return {
    ok: false,
    message: translate("Salvataggio finale non riuscito: {0}. Il progetto resta aperto con i suoi dati: puoi riprovare a chiuderlo.", [outcome.reason]),
  };
}

export interface SignOutDependencies extends ClosingDependencies {
  /** Shows why the final save failed; true when the user wants it tried again. */
  askRetry(message: string): Promise<boolean>;
}

/**
 * The final save of the open project before its session ends, tried again for as long as the user
 * asks. Answers whether signing out may go on: never after a failed save the user gave up on, so
 * the account stays signed in with the project open and its data in the page.
 */
export async function saveBeforeSignOut(projectId: string, finalDocument: FinalDocument, deps: SignOutDependencies): Promise<boolean> {
  for (;;) {
    const outcome = await finalSave(projectId, finalDocument, deps);
    if (outcome.ok) return true;
    const message = translate(
      "Salvataggio finale non riuscito: {0}. Resti connesso e il progetto resta aperto con i suoi dati: puoi riprovare a uscire.",
      [outcome.reason],
    );
    if (!(await deps.askRetry(message))) return false;
  }
}

export interface ClosedDependencies {
  endProjectHydration(): void;
  clearGeometryCache(): void;
}

/** After the workspace is gone: the stores belong to no project any more. */
export function finishClose(deps: ClosedDependencies): void {
  deps.endProjectHydration();
  deps.clearGeometryCache();
}

export interface SessionEndDependencies extends ClosedDependencies {
  /** Unbinds the local-save scheduler, which hands its last change to a write. */
  unbindSaving(): void;
}

/**
 * The frame goes away with a project still open (signed out, here or in another tab). React runs
 * the frame's clean-up before the workspace's, so the frame unbinds saving itself first: the
 * scheduler's last write is built while the project is still hydrated (its grant keeps it with the
 * account that made the change), and only then do the stores stop belonging to the project.
 */
export function endWithOpenProject(deps: SessionEndDependencies): void {
  deps.unbindSaving();
  finishClose(deps);
}
