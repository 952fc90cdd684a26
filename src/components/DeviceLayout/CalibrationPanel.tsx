// "Calibrazione scala": the tools panel's part of the two-point calibration. The canvas sets the
// points (src/drawing/calibrationDraft.ts); this asks for the real distance and stores it.
import { useId, useState } from "react";
import {
  CALIBRATION_UNITS,
  calibrationDistance,
  calibrationFromDraft,
  calibrationStep,
  DEFAULT_CALIBRATION_UNIT,
  EMPTY_CALIBRATION_DRAFT,
  type CalibrationDraft,
} from "../../drawing/calibrationDraft";
import type { DrawingUnit } from "../../drawing/types";
import { translate } from "../../i18n";
import { setDrawingCalibration } from "../../stores/drawingsStore";

export interface CalibrationPanelProps {
  drawingId: string;
  draft: CalibrationDraft;
  onDraftChange(draft: CalibrationDraft): void;
}

export function CalibrationPanel({ drawingId, draft, onDraftChange }: CalibrationPanelProps) {
  const [distance, setDistance] = useState("");
  const [unit, setUnit] = useState<DrawingUnit>(DEFAULT_CALIBRATION_UNIT);
  const fieldId = useId();
  const step = calibrationStep(draft);

  const calibrate = () => {
    // Checked again on pressing: the button's state may lag the field.
    const calibration = calibrationFromDraft(draft, distance, unit);
    if (!calibration) return;
    setDrawingCalibration(drawingId, calibration);
    setDistance("");
    onDraftChange(EMPTY_CALIBRATION_DRAFT);
  };

  return (
    <section className="calibration-panel" data-testid="calibration-panel">
      <h3>{translate("Calibrazione scala")}</h3>
      {step === "first" && <p>{translate("Clicca il primo punto sul disegno.")}</p>}
      {step === "second" && <p>{translate("Clicca il secondo punto.")}</p>}
      {step === "distance" && (
        <>
          <label htmlFor={fieldId}>{translate("Distanza reale tra i due punti:")}</label>
          <div className="calibration-fields">
            <input
              id={fieldId}
              type="text"
              inputMode="decimal"
              value={distance}
              placeholder={translate("es. 4.2")}
              onChange={(event) => setDistance(event.target.value)}
              onKeyDown={(event) => event.key === "Enter" && calibrate()}
              data-testid="calibration-distance"
            />
            <select value={unit} onChange={(event) => setUnit(event.target.value as DrawingUnit)} data-testid="calibration-unit">
              {CALIBRATION_UNITS.map((choice) => (
                <option key={choice} value={choice}>
                  {choice}
                </option>
              ))}
            </select>
          </div>
          <div className="calibration-actions">
            <button type="button" disabled={calibrationDistance(distance) === null} onClick={calibrate} data-testid="calibration-apply">
              {translate("✓ Calibra")}
            </button>
            <button type="button" onClick={() => onDraftChange(EMPTY_CALIBRATION_DRAFT)} data-testid="calibration-cancel">
              {translate("✕ Annulla")}
            </button>
          </div>
        </>
      )}
    </section>
  );
}
