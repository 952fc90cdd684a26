// The schedule on phones: a search, the laying status filter on the effective status, and cards
// with a quick status select for those who can edit, a hundred at a time.
import { useMemo, useState } from "react";
import { translate, translateInContext, translatePlural } from "../../i18n";
import { MIXED, stageOptions, stageTone } from "../../utils/workStages";
import { Chip } from "../Commissioning/Chip";
import { orderedRows, type CableEnd, type CableRow } from "./cableColumns";
import { phoneStatusMatches, searchRows, type PhoneStatusFilter } from "./cableSchedule";

const PAGE = 100;

const STATUS_FILTERS: readonly { value: PhoneStatusFilter; label: string }[] = [
  { value: "all", label: "Tutti" },
  { value: "da_posare", label: "Da posare" },
  { value: "posato", label: "Posato" },
  { value: MIXED, label: "Misto" },
  { value: "none", label: "Non specificato" },
];

export function CableCards({ rows, canEdit, onStatus }: { rows: readonly CableRow[]; canEdit: boolean; onStatus(row: CableRow, value: string): void }) {
  const [query, setQuery] = useState("");
  const [status, setStatus] = useState<PhoneStatusFilter>("all");
  const [limit, setLimit] = useState(PAGE);
  const shown = useMemo(
    () =>
      orderedRows(searchRows(rows, query).filter((row) => phoneStatusMatches(row, status))).flatMap((entry) => (entry.kind === "row" ? [entry.row] : [])),
    [rows, query, status],
  );
  return (
    <div className="cable-cards" data-role="cable-cards">
      <div className="cable-toolbar">
        <input
          type="search"
          className="cable-search"
          value={query}
          placeholder={translate("Cerca codice, dispositivo, zona, tipo...")}
          aria-label={translate("Cerca codice, dispositivo, zona, tipo...")}
          onChange={(event) => setQuery(event.target.value)}
        />
        <label className="inline-field">
          {translate("Stato posa")}
          <select value={status} data-role="phone-status-filter" onChange={(event) => setStatus(event.target.value as PhoneStatusFilter)}>
            {STATUS_FILTERS.map((option) => (
              <option key={option.value} value={option.value}>
                {/* i18n-marked: the labels of STATUS_FILTERS */}
                {translate(option.label)}
              </option>
            ))}
          </select>
        </label>
        <span className="muted cable-counter" data-role="cable-counter">
          {translatePlural(rows.length, "{0} / {n} riga", "{0} / {n} righe", [String(shown.length)])}
        </span>
      </div>
      <ul className="plain cable-card-list">
        {shown.slice(0, limit).map((row) => (
          <li key={row.id} className="cable-card" data-row-id={row.id}>
            <div className="cable-card-head">
              <strong>{row.code || translate("(senza codice)")}</strong>
              {row.isBranchRow && <span className="badge">{translate("Diramazione")}</span>}
              <Chip tone={row.effectiveStatus === MIXED ? "warn" : stageTone(row.effectiveStatus)}>
                {row.effectiveStatus === "" ? translate("Stato non specificato") : row.effectiveStatusLabel}
              </Chip>
            </div>
            <div className="muted">
              {row.signalLabel} · {row.distanceLabel}
            </div>
            <CardEnd title={translate("Da")} end={row.from} />
            <CardEnd title={translateInContext("cable-end", "A")} end={row.to} />
            {canEdit && (
              <select value={row.installStatus} aria-label={translate("Stato posa")} onChange={(event) => onStatus(row, event.target.value)}>
                {stageOptions("installStatus").map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </select>
            )}
          </li>
        ))}
      </ul>
      {shown.length > limit && (
        <button type="button" data-role="show-more" onClick={() => setLimit((was) => was + PAGE)}>
          {translate("Mostra altri ({0})", [String(shown.length - limit)])}
        </button>
      )}
    </div>
  );
}

function CardEnd({ title, end }: { title: string; end: CableEnd }) {
  return (
    <div className="cable-card-end">
      <strong>{title}</strong> {end.deviceLabel}
      {end.portLabel && ` · ${end.portLabel}`}
      <div className="muted">{[end.zone, end.rackName].filter((part) => part !== "").join(" · ")}</div>
    </div>
  );
}
