// What the recovery copies panel does with a copy: restore it as a new local project, write it as
// a backup file. Apart from recoveryCopies.ts, which the project store itself reads.
import { translate } from "../i18n";
import type { ProjectBundle } from "../model/bundle";
import { writeProjectBackup, type WrittenBackup } from "./projectBackup";
import { resetCopyGovernance } from "./projectCopy";
import { createProject, PROJECT_LIST_CHANGED } from "./projectStore";
import { loadRecoveryCopyBundle, type RecoveryCopySummary } from "./recoveryCopies";

async function keptDocument(copy: RecoveryCopySummary): Promise<ProjectBundle> {
  const bundle = await loadRecoveryCopyBundle(copy.id);
  if (!bundle) throw new Error(translate("Copia di recupero non trovata."));
  return bundle;
}

/**
 * A new local project from the copy, its governance started afresh as a duplicate's, named after
 * the copy and today's date; the projects list is told. Answers the new project's id.
 */
export async function restoreRecoveryCopyAsProject(copy: RecoveryCopySummary, now: number = Date.now()): Promise<string> {
  const bundle = resetCopyGovernance(await keptDocument(copy), { name: copy.projectName, projectId: copy.projectId, seedSuffix: "rec" }, now);
  const day = new Date(now).toISOString().slice(0, 10);
  const id = await createProject(translate("{0} (recupero {1})", [copy.projectName, day]), bundle);
  if (typeof window !== "undefined") window.dispatchEvent(new Event(PROJECT_LIST_CHANGED));
  return id;
}

/** The copy's document as a project backup file of its local project, named "… (recupero)". */
export async function writeRecoveryCopyBackup(copy: RecoveryCopySummary, appVersion: string | null): Promise<WrittenBackup> {
  return writeProjectBackup(copy.projectId, translate("{0} (recupero)", [copy.projectName]), await keptDocument(copy), appVersion);
}
