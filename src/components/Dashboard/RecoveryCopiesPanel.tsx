// The recovery copies of the signed-in account on the projects page: restore one as a new
// project, save it as a backup file, delete it. Hidden while there are none.
import { useCallback, useEffect, useState } from "react";
import { translate } from "../../i18n";
import { errorMessage } from "../../platform/errorMessage";
import { saveFileAs } from "../../platform/fileBridge";
import { getAppVersion } from "../../platform/runtimeInfo";
import { listRecoveryCopies, removeRecoveryCopy, subscribeRecoveryCopies, type RecoveryCopySummary } from "../../storage/recoveryCopies";
import { restoreRecoveryCopyAsProject, writeRecoveryCopyBackup } from "../../storage/recoveryCopyActions";
import { useConfirm } from "../ConfirmProvider";
import { recoveryCopyLine } from "./recoveryTexts";
import "./recovery.css";

export function RecoveryCopiesPanel() {
  const confirm = useConfirm();
  const [copies, setCopies] = useState<readonly RecoveryCopySummary[]>([]);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  const reload = useCallback(async () => {
    try {
      setCopies(await listRecoveryCopies());
    } catch (cause) {
      // The panel stays as it was.
      console.warn("[recovery] the copies could not be read", cause);
    }
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- reload sets state only once the list is read
    void reload();
    return subscribeRecoveryCopies(() => void reload());
  }, [reload]);

  const run = async (copy: RecoveryCopySummary, work: () => Promise<unknown>) => {
    setBusyId(copy.id);
    setFailure(null);
    try {
      await work();
    } catch (cause) {
      setFailure(errorMessage(cause, translate("Operazione non riuscita.")));
    } finally {
      setBusyId(null);
    }
  };

  const restore = (copy: RecoveryCopySummary) => run(copy, () => restoreRecoveryCopyAsProject(copy));

  const backup = (copy: RecoveryCopySummary) =>
    run(copy, async () => {
      const written = await writeRecoveryCopyBackup(copy, await getAppVersion().catch(() => null));
      await saveFileAs(written.blob, written.fileName, { extensions: ["zunta"] });
    });

  const remove = async (copy: RecoveryCopySummary) => {
    const agreed = await confirm(`${translate("Eliminare la copia di recupero di ")}"${copy.projectName}"${translate("? Il suo contenuto non sarà più recuperabile.")}`);
    if (agreed !== true) return;
    await run(copy, () => removeRecoveryCopy(copy.id));
  };

  if (copies.length === 0) return null;
  return (
    <section className="recovery-copies" data-role="recovery-copies">
      <h2>{translate("Copie di recupero")}</h2>
      <p className="recovery-intro">{translate("Versioni conservate quando un conflitto è stato risolto sostituendo un lato. Restano qui finché non le elimini.")}</p>
      {failure && (
        <p className="form-error" role="alert">
          {failure}
        </p>
      )}
      <ul className="recovery-list">
        {copies.map((copy) => {
          const busy = busyId === copy.id;
          return (
            <li key={copy.id} className="recovery-row" data-copy-id={copy.id}>
              <div className="recovery-text">
                <strong>{copy.projectName}</strong>
                <span className="recovery-line">{recoveryCopyLine(copy)}</span>
              </div>
              <div className="recovery-actions">
                <button type="button" disabled={busy} onClick={() => void restore(copy)}>
                  {translate("Ripristina come nuovo progetto")}
                </button>
                <button type="button" disabled={busy} onClick={() => void backup(copy)}>
                  {translate("Backup")}
                </button>
                <button type="button" className="danger" disabled={busy} onClick={() => void remove(copy)}>
                  {translate("Elimina copia")}
                </button>
              </div>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
