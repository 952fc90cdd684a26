// The canvas tools under the command rail: zoom, fit, text size, the view panel, distributing
// overlapping blocks, recalculating automatic routes and the print areas. Opening a popover closes
// the print-area panel; that panel stays open on clicks outside.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { translate } from "../../i18n";
import { useProject } from "../../provider/ProjectProvider";
import { canStepTextScale, normalizeTextScale, stepTextScale, textScalePercent } from "../../schematic/textScale";

type Popover = "zoom" | "text" | "view";

export interface SchematicViewRailProps {
  scale: number;
  onZoom(factor: number): void;
  onFitSelection(): void;
  onFit(): void;
  onDistribute(): void;
  /** Any visual filter set: the view button shows "!". */
  filtersActive: boolean;
  /** The view panel's content. */
  viewPanel: ReactNode;
  areaCount: number;
  areasOpen: boolean;
  onAreasOpen(open: boolean): void;
}

export function SchematicViewRail({ scale, onZoom, onFitSelection, onFit, onDistribute, filtersActive, viewPanel, areaCount, areasOpen, onAreasOpen }: SchematicViewRailProps) {
  const project = useProject();
  const [popover, setPopover] = useState<Popover | null>(null);
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!popover) return undefined;
    const onDown = (event: PointerEvent) => {
      if (!(event.target instanceof Node) || !host.current?.contains(event.target)) setPopover(null);
    };
    window.addEventListener("pointerdown", onDown);
    return () => window.removeEventListener("pointerdown", onDown);
  }, [popover]);
  const open = (next: Popover) => {
    if (popover === next) return setPopover(null);
    onAreasOpen(false);
    setPopover(next);
  };
  const labelScale = normalizeTextScale(project.titleBlock?.schematicLabelScale ?? 1);
  const cableScale = normalizeTextScale(project.titleBlock?.cableTextScale ?? 1);
  const textRow = (key: "schematicLabelScale" | "cableTextScale", label: string, value: number) => (
    <div className="view-rail-text-row" data-text-scale={key}>
      <span>{label}</span>
      <button type="button" disabled={!canStepTextScale(value, -1)} onClick={() => project.setTitleBlock({ [key]: stepTextScale(value, -1) })}>
        Aa−
      </button>
      <span data-role="text-scale-value">{textScalePercent(value)}%</span>
      <button type="button" disabled={!canStepTextScale(value, 1)} onClick={() => project.setTitleBlock({ [key]: stepTextScale(value, 1) })}>
        Aa+
      </button>
      <button type="button" disabled={value === 1} onClick={() => project.setTitleBlock({ [key]: 1 })} title={translate("Ripristina")}>
        ↺
      </button>
    </div>
  );
  return (
    <div className="view-rail" ref={host} data-role="view-rail">
      <button type="button" className="command-rail-button view-rail-zoom" data-role="zoom-readout" aria-expanded={popover === "zoom"} title={translate("Zoom")} onClick={() => open("zoom")}>
        {Math.round(scale * 100)}%
      </button>
      {popover === "zoom" && (
        <div className="command-rail-popover view-rail-popover" data-role="zoom-popover">
          <div className="view-rail-zoom-row">
            <button type="button" title={translate("Riduci zoom")} aria-label={translate("Riduci zoom")} onClick={() => onZoom(1 / 1.2)}>
              −
            </button>
            <span>{Math.round(scale * 100)}%</span>
            <button type="button" title={translate("Aumenta zoom")} aria-label={translate("Aumenta zoom")} onClick={() => onZoom(1.2)}>
              +
            </button>
          </div>
          <button type="button" onClick={onFitSelection}>
            {translate("Inquadra la selezione")}
          </button>
        </div>
      )}
      <button type="button" className="command-rail-button" data-role="fit" title={translate("Adatta — inquadra i dispositivi e i cavi del progetto")} aria-label={translate("Adatta")} onClick={onFit}>
        ⤢
      </button>
      <button
        type="button"
        className="command-rail-button"
        data-role="text-size"
        aria-pressed={labelScale !== 1 || cableScale !== 1}
        aria-expanded={popover === "text"}
        title={translate("Dimensione testo")}
        onClick={() => open("text")}
      >
        Aa
      </button>
      {popover === "text" && (
        <div className="command-rail-popover view-rail-popover" data-role="text-size-popover">
          {textRow("schematicLabelScale", translate("Etichette"), labelScale)}
          {textRow("cableTextScale", translate("Cavi"), cableScale)}
        </div>
      )}
      <button type="button" className="command-rail-button" data-role="view-panel" aria-expanded={popover === "view"} title={translate("Vista")} onClick={() => open("view")}>
        👁{filtersActive && <span className="command-rail-badge">!</span>}
      </button>
      {popover === "view" && <div className="command-rail-popover view-rail-popover view-rail-panel">{viewPanel}</div>}
      <button type="button" className="command-rail-button" title={translate("Distribuisci i dispositivi sovrapposti")} onClick={onDistribute}>
        ⊞
      </button>
      <button type="button" className="command-rail-button" title={translate("Ricalcola tutti i percorsi automatici (i cavi bloccati restano invariati)")} onClick={() => project.recomputeAll()}>
        ↻
      </button>
      <button
        type="button"
        className="command-rail-button"
        data-role="print-areas"
        aria-expanded={areasOpen}
        title={translate("Aree di stampa")}
        onClick={() => {
          setPopover(null);
          onAreasOpen(!areasOpen);
        }}
      >
        📐{areaCount > 0 && <span className="command-rail-badge">{areaCount}</span>}
      </button>
    </div>
  );
}
