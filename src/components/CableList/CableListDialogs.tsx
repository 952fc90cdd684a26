// The schedule's dialogs: row colour rules (kept in the browser) and spare cables between zones.
import { useMemo, useState } from "react";
import { translate } from "../../i18n";
import { getPortTypes } from "../../library/signalTypes";
import { useProject } from "../../provider/ProjectProvider";
import { useFloors } from "../../stores/hooks";
import { compareNatural } from "../../utils/naturalOrder";
import { groupRowsByFloor, noZoneLabel, NO_ZONE_KEY, type ZoneRow } from "../../utils/zones";
import { useZoneRows } from "../Commissioning/useCommissioningData";
import { columnLabel, filterFields, RULE_COLORS, RULE_EFFECTS, type CableColumn, type CableRow, type RuleEffect } from "./cableColumns";
import { freePorts, newRule, pickablePorts, spareQuantity, withRuleField, type FreePort, type StoredRowRule } from "./cableSchedule";
import { devicePorts } from "../../utils/endpoints";

export function Modal({ title, role, onClose, children }: { title: string; role: string; onClose(): void; children: React.ReactNode }) {
  return (
    <div className="cable-modal-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div className="cable-dialog" role="dialog" aria-modal="true" aria-label={title} data-role={role}>
        <header className="cable-dialog-header">
          <h3>{title}</h3>
          <button type="button" onClick={onClose}>
            {translate("✕ Chiudi")}
          </button>
        </header>
        {children}
      </div>
    </div>
  );
}

export function RulesDialog({ rules, onChange, onClose }: { rules: readonly StoredRowRule[]; onChange(rules: StoredRowRule[]): void; onClose(): void }) {
  const fields = useMemo(() => filterFields(), []);
  const update = (i: number, rule: StoredRowRule) => onChange(rules.map((entry, at) => (at === i ? rule : entry)));
  const move = (i: number, by: number) => {
    const next = [...rules];
    const [rule] = next.splice(i, 1);
    next.splice(i + by, 0, rule!);
    onChange(next);
  };
  return (
    <Modal title={translate("Regole colore righe")} role="rules-dialog" onClose={onClose}>
      <p className="muted">
        {translate(
          "Le righe che rispettano una regola vengono evidenziate col colore ed effetto scelti (sottolinea, riempimento o testo) — in tabella, in stampa/PDF e nell'export Excel. Se più regole corrispondono alla stessa riga vince la prima abilitata dall'alto.",
        )}
      </p>
      {rules.length === 0 && <p className="muted">{translate("Nessuna regola definita.")}</p>}
      <ol className="plain rule-list">
        {rules.map((rule, i) => {
          const field = fields.find((entry) => entry.key === rule.field);
          const select = field?.kind === "select";
          return (
            <li key={rule.id} className="rule-row" data-role="rule-row">
              <input type="checkbox" title={translate("Regola attiva")} aria-label={translate("Regola attiva")} checked={rule.enabled} onChange={(event) => update(i, { ...rule, enabled: event.target.checked })} />
              {translate("Se")}
              <select value={rule.field} aria-label={translate("Campo")} onChange={(event) => update(i, withRuleField(rule, event.target.value))}>
                {fields.map((entry) => (
                  <option key={entry.key} value={entry.key}>
                    {entry.label}
                  </option>
                ))}
              </select>
              {select ? (
                <span>{translate("è")}</span>
              ) : (
                <select value={rule.operator} aria-label={translate("Operatore")} onChange={(event) => update(i, { ...rule, operator: event.target.value === "equals" ? "equals" : "contains" })}>
                  <option value="equals">{translate("è uguale a")}</option>
                  <option value="contains">{translate("contiene")}</option>
                </select>
              )}
              {select ? (
                <select value={rule.value} aria-label={translate("Valore")} onChange={(event) => update(i, { ...rule, value: event.target.value })}>
                  <option value="">{translate("— seleziona —")}</option>
                  {(field.options ?? []).map((option) => (
                    <option key={option.value} value={option.label}>
                      {option.label}
                    </option>
                  ))}
                </select>
              ) : (
                <input value={rule.value} placeholder={translate("valore...")} aria-label={translate("Valore")} onChange={(event) => update(i, { ...rule, value: event.target.value })} />
              )}
              →
              <select value={rule.effect} aria-label={translate("Effetto")} onChange={(event) => update(i, { ...rule, effect: event.target.value as RuleEffect })}>
                {RULE_EFFECTS.map((effect) => (
                  <option key={effect.value} value={effect.value}>
                    {/* i18n-marked: the labels of RULE_EFFECTS */}
                    {translate(effect.label)}
                  </option>
                ))}
              </select>
              <span className="swatches">
                {RULE_COLORS.map((color) => {
                  // i18n-marked: the labels of RULE_COLORS
                  const name = translate(color.label);
                  return (
                    <button
                      key={color.value}
                      type="button"
                      className={color.value === rule.color ? "swatch active" : "swatch"}
                      style={{ background: color.value }}
                      title={name}
                      aria-label={name}
                      aria-pressed={color.value === rule.color}
                      onClick={() => update(i, { ...rule, color: color.value })}
                    />
                  );
                })}
              </span>
              <button type="button" title={translate("Sposta su (priorità maggiore)")} disabled={i === 0} onClick={() => move(i, -1)}>
                ▲
              </button>
              <button type="button" title={translate("Sposta giù (priorità minore)")} disabled={i === rules.length - 1} onClick={() => move(i, 1)}>
                ▼
              </button>
              <button type="button" title={translate("Elimina regola")} aria-label={translate("Elimina regola")} onClick={() => onChange(rules.filter((_, at) => at !== i))}>
                ✕
              </button>
            </li>
          );
        })}
      </ol>
      <button type="button" data-role="new-rule" onClick={() => onChange([...rules, newRule(Date.now())])}>
        {translate("+ Nuova regola")}
      </button>
    </Modal>
  );
}

/** The zone rows a spare cable can join: the catalog's by floor, then no zone. */
function spareZoneRows(rows: readonly ZoneRow[], floors: Parameters<typeof groupRowsByFloor>[1]): { label: string | null; rows: ZoneRow[] }[] {
  const groups = groupRowsByFloor(
    rows.filter((row) => row.key !== NO_ZONE_KEY),
    floors,
  );
  return [...groups, { label: null, rows: [{ key: NO_ZONE_KEY, id: null, name: "", floor: null, label: noZoneLabel() }] }];
}

export function SpareCableDialog({ onClose, onRefused }: { onClose(): void; onRefused(message: string): void }) {
  const project = useProject();
  const floors = useFloors();
  const groups = spareZoneRows(useZoneRows(), floors);
  const flat = groups.flatMap((group) => group.rows);
  const signals = useMemo(() => [...getPortTypes()].sort((a, b) => compareNatural(a.label, b.label)), []);
  const [from, setFrom] = useState(flat[0]!.key);
  const [to, setTo] = useState(flat[0]!.key);
  const [signal, setSignal] = useState(signals[0]?.id ?? "");
  const [quantityText, setQuantityText] = useState("1");
  const quantity = spareQuantity(quantityText);
  const zoneOf = (key: string) => flat.find((row) => row.key === key)!;
  const add = () => {
    if (!quantity.ok) return;
    const a = zoneOf(from);
    const b = zoneOf(to);
    const answer = project.addSpareConnection(a.name, b.name, signal, a.id, b.id, quantity.quantity);
    if (!answer.ok) onRefused("message" in answer && typeof answer.message === "string" ? answer.message : translate("Impossibile creare il cavo."));
    onClose();
  };
  const zoneSelect = (label: string, value: string, set: (key: string) => void) => (
    <label className="field-row">
      {label}
      <select value={value} onChange={(event) => set(event.target.value)}>
        {groups.map((group, i) =>
          group.label === null ? (
            group.rows.map((row) => (
              <option key={row.key} value={row.key}>
                {row.label}
              </option>
            ))
          ) : (
            <optgroup key={`${group.label}-${i}`} label={group.label}>
              {group.rows.map((row) => (
                <option key={row.key} value={row.key}>
                  {row.label}
                </option>
              ))}
            </optgroup>
          ),
        )}
      </select>
    </label>
  );
  return (
    <Modal title={translate("+ Cavo spare")} role="spare-dialog" onClose={onClose}>
      <p className="muted">
        {translate(
          "Registra una capacità di riserva fra due zone (es. fibre spare fra Sala Regia e Rack Centrale), senza collegare dispositivi specifici. Ogni cavo compare in Cable Schedule/BOQ con una sigla propria, ma nessuna riga sul canvas di System Schematic. Se ne servono più di uno uguale, scegli la quantità: ricevono sigle consecutive.",
        )}
      </p>
      {zoneSelect(translate("Da Zona"), from, setFrom)}
      {zoneSelect(translate("A Zona"), to, setTo)}
      <label className="field-row">
        {translate("Tipo segnale")}
        <select value={signal} onChange={(event) => setSignal(event.target.value)}>
          {signals.map((type) => (
            <option key={type.id} value={type.id}>
              {type.label}
            </option>
          ))}
        </select>
      </label>
      <label className="field-row">
        {translate("Quantità")}
        <input
          value={quantityText}
          inputMode="numeric"
          onChange={(event) => setQuantityText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") add();
          }}
        />
      </label>
      {!quantity.ok && (
        <p className="warn" role="alert" data-role="quantity-error">
          {quantity.message}
        </p>
      )}
      <button type="button" data-role="spare-add" disabled={!quantity.ok} onClick={add}>
        {quantity.ok && quantity.quantity > 1 ? translate("Aggiungi {0} cavi", [String(quantity.quantity)]) : translate("Aggiungi")}
      </button>
    </Modal>
  );
}

export interface ExportRequest {
  documentType: string;
  rows: readonly CableRow[];
  columns: readonly CableColumn[];
}

/** "Esporta / Stampa Cable Schedule": the rows on screen or the selected ones, the chosen columns. */
export function ExportDialog({
  shown,
  selected,
  columns,
  visible,
  printable,
  onExport,
  onClose,
}: {
  shown: readonly CableRow[];
  selected: readonly CableRow[];
  columns: readonly CableColumn[];
  visible: readonly string[];
  /** Whether print and PDF jobs can be queued here. */
  printable: boolean;
  onExport(format: "csv" | "xlsx" | "pdf" | "print", request: ExportRequest): void;
  onClose(): void;
}) {
  const [documentType, setDocumentType] = useState("Cable Schedule");
  const [onlySelected, setOnlySelected] = useState(selected.length > 0);
  const [chosen, setChosen] = useState<ReadonlySet<string>>(() => new Set(visible));
  const rows = onlySelected ? selected : shown;
  const picked = columns.filter((column) => chosen.has(column.key));
  const disabled = rows.length === 0 || picked.length === 0;
  const request = { documentType, rows, columns: picked };
  return (
    <Modal title={translate("Esporta / Stampa Cable Schedule")} role="export-dialog" onClose={onClose}>
      <label className="field-row">
        {translate("Tipo di documento (intestazione)")}
        <input value={documentType} onChange={(event) => setDocumentType(event.target.value)} />
        <span className="muted">{translate("Compare come titolo del documento; logo, progetto e cliente vengono presi dal Cartiglio del progetto.")}</span>
      </label>
      <fieldset>
        <legend>{translate("Cavi da includere")}</legend>
        <label className="check-row">
          <input type="radio" name="cable-export-rows" checked={!onlySelected} onChange={() => setOnlySelected(false)} />
          {translate("Tutti i visibili ({0})", [String(shown.length)])}
        </label>
        <label className="check-row">
          <input type="radio" name="cable-export-rows" checked={onlySelected} disabled={selected.length === 0} onChange={() => setOnlySelected(true)} />
          {translate("Solo selezionati ({0})", [String(selected.length)])}
        </label>
      </fieldset>
      <fieldset>
        <legend>{translate("Colonne (campi)")}</legend>
        <span className="inline-field">
          <button type="button" className="link" onClick={() => setChosen(new Set(columns.map((column) => column.key)))}>
            {translate("Tutte")}
          </button>
          <button type="button" className="link" onClick={() => setChosen(new Set())}>
            {translate("Nessuna")}
          </button>
        </span>
        <div className="export-columns">
          {columns.map((column) => (
            <label key={column.key} className="check-row">
              <input
                type="checkbox"
                checked={chosen.has(column.key)}
                onChange={(event) =>
                  setChosen((was) => {
                    const next = new Set(was);
                    if (event.target.checked) next.add(column.key);
                    else next.delete(column.key);
                    return next;
                  })
                }
              />
              {columnLabel(column)}
            </label>
          ))}
        </div>
      </fieldset>
      <span className="inline-field">
        <button type="button" data-role="export-csv" disabled={disabled} onClick={() => onExport("csv", request)}>
          {translate("⬇ Esporta CSV")}
        </button>
        <button type="button" data-role="export-xlsx" disabled={disabled} onClick={() => onExport("xlsx", request)}>
          {translate("⬇ Esporta Excel")}
        </button>
        {printable && (
          <>
            <button type="button" data-role="export-print" disabled={disabled} onClick={() => onExport("print", request)}>
              {translate("🖨 Stampa")}
            </button>
            <button type="button" data-role="export-pdf" disabled={disabled} onClick={() => onExport("pdf", request)}>
              {translate("⬇ Esporta PDF")}
            </button>
          </>
        )}
      </span>
    </Modal>
  );
}

/** "+ Nuovo cavo": a free source port, then a free compatible port of another device. */
export function NewCableDialog({ onClose, onRefused }: { onClose(): void; onRefused(message: string): void }) {
  const project = useProject();
  const ports = useMemo(() => freePorts(project.devices, project.connections, devicePorts), [project.devices, project.connections]);
  const [source, setSource] = useState<FreePort | null>(null);
  const [query, setQuery] = useState("");
  const listed = pickablePorts(ports, query, source).slice(0, 200);
  const pick = (port: FreePort) => {
    if (!source) {
      setSource(port);
      setQuery("");
      return;
    }
    const answer = project.addConnection(source.deviceId, source.portId, port.deviceId, port.portId, source.portType, port.portType);
    if (!answer.ok) onRefused("message" in answer && typeof answer.message === "string" ? answer.message : translate("Impossibile creare il cavo."));
    onClose();
  };
  return (
    <Modal title={translate("+ Nuovo cavo")} role="new-cable-dialog" onClose={onClose}>
      <h4>{source ? translate("Destinazione") : translate("Origine")}</h4>
      {source && (
        <p className="inline-field">
          {translate("Origine scelta")}: <strong>{`${source.deviceLabel} · ${source.portLabel}`}</strong>
          <button type="button" className="link" onClick={() => setSource(null)}>
            {translate("← Cambia origine")}
          </button>
        </p>
      )}
      <input value={query} placeholder={translate("Cerca dispositivo o porta...")} aria-label={translate("Cerca dispositivo o porta...")} onChange={(event) => setQuery(event.target.value)} />
      {listed.length === 0 && <p className="muted">{translate("Nessuna porta libera compatibile trovata.")}</p>}
      <ul className="plain new-cable-ports">
        {listed.map((port) => (
          <li key={`${port.deviceId}:${port.portId}`}>
            <button type="button" className="link" data-port={`${port.deviceId}:${port.portId}`} onClick={() => pick(port)}>
              {port.deviceLabel} · {port.portLabel}
            </button>
          </li>
        ))}
      </ul>
    </Modal>
  );
}
