// The schedule's side panel: every field of the row's cable, the length warning, the effective
// runs, the floor-plan estimate, the way to the schematic and deletion (undoable).
import { useState } from "react";
import { formatNumber, translate, translateInContext } from "../../i18n";
import { physicalCableTypeLabel } from "../../model/catalogRecords";
import type { Connection } from "../../model/records";
import { usePhysicalCableTypes } from "../../stores/hooks";
import { stageLabel, stageOptions } from "../../utils/workStages";
import { ProposeChangeControl } from "../Proposals/ProposeChangeControl";
import { ProposeRepatchControl } from "../Proposals/ProposeRepatchControl";
import type { CableEnd, CableRow } from "./cableColumns";
import { typedMetres } from "./cableSchedule";
import { useDraft } from "./useDraft";

interface Props {
  row: CableRow | null;
  canEdit: boolean;
  /** The row's cable when the user may only propose changes to it. */
  proposeFor?: Connection | null;
  onClose(): void;
  onField(row: CableRow, field: string, value: unknown): void;
  onOpenSchematic(row: CableRow): void;
  onDelete(row: CableRow): void;
}

const percent = (fraction: number) => `${Math.round(fraction * 1000) / 10}`;

export function CableDetailPanel({ row, canEdit, proposeFor = null, onClose, onField, onOpenSchematic, onDelete }: Props) {
  const [collapsed, setCollapsed] = useState(false);
  const types = usePhysicalCableTypes();
  return (
    <aside className={collapsed ? "cable-detail collapsed" : "cable-detail"} data-role="cable-detail" aria-label={translate("Dettagli cavo")}>
      <button type="button" className="link cable-detail-toggle" aria-expanded={!collapsed} onClick={() => setCollapsed((was) => !was)}>
        {translate("Dettagli cavo")}
      </button>
      {!collapsed && !row && <p className="muted">{translate("Seleziona un cavo dalla tabella per vederne e modificarne i dettagli.")}</p>}
      {!collapsed && row && (
        <div className="cable-detail-body">
          <div className="cable-detail-title">
            <h3>{row.code || translate("(senza codice)")}</h3>
            {row.isBranchRow && <span className="badge">{translate("Diramazione")}</span>}
            <button type="button" aria-label={translate("Chiudi")} onClick={onClose}>
              ✕
            </button>
          </div>
          <TextField label={translate("Codice cavo")} value={row.code} disabled={!canEdit} onCommit={(value) => onField(row, "code", value)} />
          <p className="inline-field">
            <span className="dot" style={{ background: row.signalColor }} />
            {row.signalLabel}
            {row.connector && <span className="muted">{row.connector}</span>}
          </p>
          <EndLine title={translate("Da")} end={row.from} />
          <EndLine title={translateInContext("cable-end", "A")} end={row.to} />
          {proposeFor && !row.isBranchRow && <ProposeRepatchControl key={`repatch:${proposeFor.id}`} connection={proposeFor} />}
          <div className="inline-field">
            <button type="button" data-role="open-schematic" onClick={() => onOpenSchematic(row)}>
              {translate("→ Apri in System Schematic")}
            </button>
            {canEdit && (
              <button type="button" className="danger" onClick={() => onDelete(row)}>
                {translate("🗑 Elimina cavo")}
              </button>
            )}
          </div>
          <h4>{translate("Dati installativi")}</h4>
          <MetresField label={translate("Lunghezza (m)")} value={row.lengthMeters} disabled={!canEdit} onCommit={(value) => onField(row, "lengthMeters", value)} />
          {row.maxLengthMeters !== null && row.lengthMeters !== null && row.lengthMeters > row.maxLengthMeters && (
            <p className="warn" role="status">
              {translate("⚠ Oltre la lunghezza massima consigliata ({0}m) per {1}.", [formatNumber(row.maxLengthMeters), row.signalLabel])}
            </p>
          )}
          {row.estimatedLengthMeters !== null && (
            <p className="inline-field">
              {translate("Stima da planimetria: {0}", [row.estimatedLengthLabel])}
              {canEdit && (
                <button type="button" className="link" onClick={() => onField(row, "lengthMeters", row.estimatedLengthMeters)}>
                  {translate("Usa questo valore")}
                </button>
              )}
            </p>
          )}
          <MetresField label={translate("Scorta (m)")} value={row.slackMeters} disabled={!canEdit} onCommit={(value) => onField(row, "slackMeters", value)} />
          <TextField
            label={translate("Percorso / Tratta")}
            placeholder={translate("es. Rack 01 → Passerella A → Sala regia")}
            value={row.route}
            disabled={!canEdit}
            onCommit={(value) => onField(row, "route", value)}
          />
          {proposeFor ? (
            <ProposeChangeControl key={`status:${proposeFor.id}`} connection={proposeFor} />
          ) : (
            <StageSelect label={translate("Stato posa")} field="installStatus" row={row} disabled={!canEdit} onField={onField} />
          )}
          {row.hasSegmentOverrides && (
            <div data-role="effective-runs">
              <h4>{translate("Tratti effettivi")}</h4>
              <ul className="plain">
                {row.segmentRanges.map((range) => (
                  <li key={`${range.startFraction}-${range.endFraction}`} className={range.source === "segment" ? "segment-run" : undefined}>
                    {percent(range.startFraction)}–{percent(range.endFraction)}% · {stageLabel(range.installStatus)}
                    {range.physicalCableTypeId !== (row.raw.physicalCableTypeId ?? null) && (
                      <span className="inline-field">
                        {" · "}
                        <span className="dot" style={{ background: "#a78bfa" }} />
                        {physicalCableTypeLabel(types, range.physicalCableTypeId)}
                      </span>
                    )}
                  </li>
                ))}
              </ul>
            </div>
          )}
          <StageSelect label={translate("Stato terminazione")} field="terminationStatus" row={row} disabled={!canEdit} onField={onField} />
          <StageSelect label={translate("Test")} field="testStatus" row={row} disabled={!canEdit} onField={onField} />
          <TextField label={translate("Revisione")} value={row.revision} disabled={!canEdit} onCommit={(value) => onField(row, "revision", value)} />
          <TextField label={translate("Installatore")} value={row.installer} disabled={!canEdit} onCommit={(value) => onField(row, "installer", value)} />
          <TextField label={translate("Note")} value={row.notes} disabled={!canEdit} multiline onCommit={(value) => onField(row, "notes", value)} />
        </div>
      )}
    </aside>
  );
}


function EndLine({ title, end }: { title: string; end: CableEnd }) {
  const parts = [end.rackName, end.deviceLabel, end.portLabel].filter((part) => part !== "");
  return (
    <p className="cable-end">
      <strong>{title}</strong> {parts.join(" / ")}
      {end.zone && ` ${translate("· Zona {0}", [end.zone])}`}
    </p>
  );
}

function StageSelect({ label, field, row, disabled, onField }: { label: string; field: "installStatus" | "terminationStatus" | "testStatus"; row: CableRow; disabled: boolean; onField: Props["onField"] }) {
  return (
    <label className="field-row">
      {label}
      <select value={row[field]} disabled={disabled} onChange={(event) => onField(row, field, event.target.value)}>
        {stageOptions(field).map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </label>
  );
}

function TextField({ label, value, placeholder, disabled, multiline, onCommit }: { label: string; value: string; placeholder?: string; disabled: boolean; multiline?: boolean; onCommit(value: string): void }) {
  const [text, setText] = useDraft(value);
  const commit = () => {
    if (text !== value) onCommit(text);
  };
  return (
    <label className="field-row">
      {label}
      {multiline ? (
        <textarea value={text} placeholder={placeholder} disabled={disabled} onChange={(event) => setText(event.target.value)} onBlur={commit} />
      ) : (
        <input
          value={text}
          placeholder={placeholder}
          disabled={disabled}
          onChange={(event) => setText(event.target.value)}
          onBlur={commit}
          onKeyDown={(event) => {
            if (event.key === "Enter") event.currentTarget.blur();
          }}
        />
      )}
    </label>
  );
}

function MetresField({ label, value, disabled, onCommit }: { label: string; value: number | null; disabled: boolean; onCommit(value: number | null): void }) {
  const shown = value === null ? "" : formatNumber(value);
  const [text, setText] = useDraft(shown);
  const commit = () => {
    if (text === shown) return;
    const typed = typedMetres(text);
    if (typed === undefined) setText(shown);
    else onCommit(typed);
  };
  return (
    <label className="field-row">
      {label}
      <input
        value={text}
        inputMode="decimal"
        disabled={disabled}
        onChange={(event) => setText(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") event.currentTarget.blur();
        }}
      />
    </label>
  );
}
