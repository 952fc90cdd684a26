// "Copia disegno da un altro tipo di dispositivo": every library type with a drawing of the same
// view, searchable, at most 60 listed; the picked one previewed with the ports option.
import { useMemo, useState } from "react";
import { svgToReact } from "../../components/svgToReact";
import { usePortTypes } from "../../components/useLibrary";
import { renderBody, renderDrawing } from "../../deviceRenderer/drawingSvg";
import { translate } from "../../i18n";
import { physicalBox, readDrawing } from "../../library/deviceDrawing";
import { libraryTypes } from "../../library/libraryList";
import type { DeviceType } from "../../model/records";
import { copyCandidates, copyCountText } from "./editorModel";

export interface CopyDrawingDialogProps {
  top: boolean;
  excludeTypeId: string | null;
  onPick(pick: { type: DeviceType; includePorts: boolean }): void;
  onClose(): void;
}

const PREVIEW_WIDTH = 240;

export function CopyDrawingDialog({ top, excludeTypeId, onPick, onClose }: CopyDrawingDialogProps) {
  const signalTypes = usePortTypes();
  const [query, setQuery] = useState("");
  const [picked, setPicked] = useState<DeviceType | null>(null);
  const [includePorts, setIncludePorts] = useState(false);
  const types = useMemo(() => libraryTypes(), []);
  const { shown, total } = copyCandidates(types, top, excludeTypeId, query);

  const preview = (type: DeviceType) => {
    const drawing = readDrawing(top ? type.drawingTop : type.drawing);
    const size = top ? { widthMm: type.width ?? 160, heightMm: type.height ?? 80 } : physicalBox(type);
    const box = { x: 0, y: 0, w: PREVIEW_WIDTH, h: (PREVIEW_WIDTH * size.heightMm) / size.widthMm };
    return (
      <svg width={box.w} height={box.h} viewBox={`-2 -2 ${box.w + 4} ${box.h + 4}`} data-role="copy-preview">
        {svgToReact(renderBody(box, drawing?.bodyStyle, type.color))}
        {svgToReact(renderDrawing({ elements: drawing?.elements ?? [], ports: type.ports ?? [], signalTypes, box, background: drawing?.bodyStyle?.fill ?? type.color ?? "#334155" }))}
      </svg>
    );
  };

  return (
    <div className="dialog-backdrop" onClick={onClose}>
      <div className="dialog copy-drawing-dialog" role="dialog" aria-modal="true" aria-label={translate("Copia disegno da un altro tipo di dispositivo")} data-role="copy-drawing-dialog" onClick={(event) => event.stopPropagation()}>
        <h2>{translate("Copia disegno da un altro tipo di dispositivo")}</h2>
        <input type="search" aria-label={translate("Cerca")} placeholder={translate("Cerca")} value={query} onChange={(event) => setQuery(event.target.value)} />
        <p className="editor-note" data-role="copy-count">
          {copyCountText(total, top)}
        </p>
        <ul className="copy-drawing-list">
          {shown.map((type) => (
            <li key={type.id}>
              <button type="button" aria-pressed={picked?.id === type.id} onClick={() => setPicked(type)}>
                {type.name}
                {type.manufacturer ? ` · ${type.manufacturer}` : ""}
              </button>
            </li>
          ))}
        </ul>
        {picked && (
          <div className="copy-drawing-picked">
            {preview(picked)}
            <label className="editor-field">
              <input type="checkbox" checked={includePorts} onChange={(event) => setIncludePorts(event.target.checked)} />
              {translate("Copia anche la posizione delle porte (solo porte con lo stesso identificativo su questo dispositivo)")}
            </label>
            <p className="editor-note">
              {translate(
                "Viene copiata la grafica (forme, testi, simboli, aspetto del corpo) come copia indipendente: modifiche future al tipo di origine non cambieranno questo disegno. Dimensioni fisiche e definizioni delle porte non vengono toccate. Il disegno si adatta proporzionalmente alle dimensioni di questo dispositivo.",
              )}
            </p>
          </div>
        )}
        <div className="dialog-buttons">
          <button type="button" onClick={onClose}>
            {translate("Annulla")}
          </button>
          <button type="button" className="primary" disabled={!picked} onClick={() => picked && onPick({ type: picked, includePorts })}>
            {translate("Copia disegno")}
          </button>
        </div>
      </div>
    </div>
  );
}
