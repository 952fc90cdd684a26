// The notice over a section while collaborators edit the same object: its fields stay disabled
// until "Modifica comunque", which announces this user's own edit intent. Selecting another object
// resets the choice and withdraws that intent.
import { useEffect, useState, type ReactNode } from "react";
import { translate, translatePlural } from "../../i18n";
import { endEditIntent, startEditIntent, type EditTarget } from "../../provider/editIntents";
import { useRemoteEditors } from "../../provider/useEditIntents";

export function useCollaboratorGate(target: EditTarget): { notice: ReactNode; locked: boolean } {
  const editors = useRemoteEditors(target).length;
  const { type, id } = target;
  const key = `${type}:${id}`;
  const [overriddenKey, setOverriddenKey] = useState<string | null>(null);
  const overridden = overriddenKey === key;

  useEffect(() => {
    if (!overridden) return;
    return () => endEditIntent({ type, id });
  }, [overridden, type, id]);

  if (editors === 0 && !overridden) return { notice: null, locked: false };
  const notice = (
    <div className="collaborator-notice" role="status" data-role="collaborator-notice">
      {editors > 0 && <p>{translatePlural(editors, "Un collaboratore sta modificando questo oggetto", "{n} collaboratori stanno modificando questo oggetto")}</p>}
      {overridden ? (
        <p className="warn">{translate("Modifica comunque attiva — possibile conflitto con l'altro collaboratore.")}</p>
      ) : (
        <button
          type="button"
          data-role="edit-anyway"
          onClick={() => {
            startEditIntent({ type, id });
            setOverriddenKey(key);
          }}
        >
          {translate("Modifica comunque")}
        </button>
      )}
    </div>
  );
  return { notice, locked: editors > 0 && !overridden };
}
