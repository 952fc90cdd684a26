// "Libreria dispositivi" in a project: the library list without dragging; "+" adds the type, a
// card opens the drawing editor of that type. The modal closes first: it would cover the editor.
import { useEffect } from "react";
import { translate } from "../../i18n";
import { useProject } from "../../provider/ProjectProvider";
import { LibraryList } from "../library/LibraryList";
import { useAddLibraryType } from "../Sidebar/LibraryTab";
import "./libraryModal.css";

export function LibraryModal({ onClose }: { onClose(): void }) {
  const project = useProject();
  const add = useAddLibraryType();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div className="library-modal-backdrop" data-role="library-modal-backdrop" onClick={(event) => event.target === event.currentTarget && onClose()}>
      <div className="library-modal" role="dialog" aria-modal="true" aria-label={translate("Libreria dispositivi")} data-role="library-modal">
        <header className="library-modal-head">
          <h2>{translate("Libreria dispositivi")}</h2>
          <button type="button" data-role="library-modal-close" onClick={onClose}>
            {translate("✕ Chiudi")}
          </button>
        </header>
        <div className="library-modal-body">
          <LibraryList
            onAdd={add}
            onSelect={(type) => {
              onClose();
              project.setDrawingEditorTarget({ kind: "libraryType", id: type.id });
            }}
          />
        </div>
      </div>
    </div>
  );
}
