// The dashboard's side of the library page: the personal library scope while the dashboard shows,
// and the question asked before leaving a type with unsaved changes.
import { useCallback, useEffect, useMemo, useRef } from "react";
import { translate } from "../i18n";
import { setLibraryScope } from "../librarySync/userLibrary";
import type { ConfirmAnswer, ConfirmOptions } from "../components/dialogQueue";
import { useAuth } from "../providers/AuthProvider";

export function usePersonalLibraryScope(): void {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  useEffect(() => {
    if (userId === null) return undefined;
    setLibraryScope(`acct:${userId}`);
    return () => setLibraryScope(null);
  }, [userId]);
}

export interface TypeEditorLeave {
  /** True when there is nothing unsaved or the user chose to discard it. */
  check(): Promise<boolean>;
  setDirty(dirty: boolean): void;
}

export function useTypeEditorLeave(confirm: (message: string, options?: ConfirmOptions) => Promise<ConfirmAnswer>): TypeEditorLeave {
  const dirty = useRef(false);
  const setDirty = useCallback((value: boolean) => {
    dirty.current = value;
  }, []);
  const check = useCallback(async () => {
    if (!dirty.current) return true;
    const answer = await confirm(translate("Ci sono modifiche non salvate a questo tipo dispositivo. Uscire senza salvarle?"), {
      confirmLabel: translate("Scarta modifiche"),
      cancelLabel: translate("Continua a modificare"),
    });
    if (answer !== true) return false;
    dirty.current = false;
    return true;
  }, [confirm]);
  return useMemo(() => ({ check, setDirty }), [check, setDirty]);
}
