// The dashboard's library page: the library list full-page; a card opens the type page over the
// list, which stays mounted (search, filters and paging kept) but hidden and inert. A drawing of
// the type opens the drawing editor full screen.
import { useEffect, useState } from "react";
import { translate } from "../../i18n";
import type { DrawingEditorTarget } from "../../views/drawing-editor/targets";
import { DrawingEditor } from "../../views/drawing-editor/DrawingEditor";
import { DeviceTypePage } from "../DeviceTypePage/DeviceTypePage";
import { LibraryList } from "../library/LibraryList";
import "./libraryBrowserView.css";

export interface LibraryBrowserViewProps {
  onDirtyChange(dirty: boolean): void;
  /** Told when a type's drawing editor opens and closes (the dashboard's search keys stay off meanwhile). */
  onDrawingOpenChange?(open: boolean): void;
}

export function LibraryBrowserView({ onDirtyChange, onDrawingOpenChange }: LibraryBrowserViewProps) {
  const [openType, setOpenType] = useState<string | null>(null);
  const [drawing, setDrawing] = useState<DrawingEditorTarget | null>(null);
  const drawingOpen = drawing !== null;
  useEffect(() => {
    onDrawingOpenChange?.(drawingOpen);
    return () => onDrawingOpenChange?.(false);
  }, [drawingOpen, onDrawingOpenChange]);
  return (
    <div className="library-browser" data-role="library-browser">
      <div className="library-browser-list" hidden={openType !== null} inert={openType !== null}>
        <h1>{translate("Libreria dispositivi")}</h1>
        <p className="library-browser-intro">{translate("Sfoglia, cerca e crea dispositivi — condivisa tra tutti i tuoi progetti. Clicca un dispositivo per aprirlo.")}</p>
        <LibraryList cardTitle={translate("Clicca per aprire e modificare il dispositivo")} onSelect={(type) => setOpenType(type.id)} />
      </div>
      {openType !== null && (
        <div hidden={drawing !== null}>
          <DeviceTypePage
            key={openType}
            typeId={openType}
            onBack={() => setOpenType(null)}
            onSaved={() => undefined}
            onDirtyChange={onDirtyChange}
            onOpenDrawing={(view) => setDrawing(view === "top" ? { kind: "libraryType", id: openType, view: "top" } : { kind: "libraryType", id: openType })}
          />
        </div>
      )}
      {drawing && (
        <div className="library-browser-drawing">
          <DrawingEditor target={drawing} close={() => setDrawing(null)} project={null} />
        </div>
      )}
    </div>
  );
}
