// The title block of the project, as printed: logos, the text fields, the date with its print
// format, and the notes. Every change is written at once; without the edit right nothing can change.
import { useRef, useState, type KeyboardEvent } from "react";
import { markForTranslation, translate, translateInContext } from "../../i18n";
import type { TitleBlock } from "../../model/titleBlock";
import { pickFiles } from "../../platform/fileBridge";
import { storeProjectLogo, useLogo } from "../../print/logos";
import { useProject } from "../../provider/ProjectProvider";
import { getSyncState } from "../../provider/syncState";
import { dateFormatOptions, dateInputDisplay, formatDate, isDateFormatId, parseIsoDate, parseTypedDate, preferredDateFormat, titleBlockDate } from "../../utils/dateFormat";
import type { CloudLink } from "./useCloudLink";

const SAMPLE_DATE = "2026-03-27";

const TEXT_FIELDS = [
  ["projectName", markForTranslation("Progetto")],
  ["client", markForTranslation("Cliente")],
  ["organizationName", markForTranslation("Nome organizzazione")],
  ["location", markForTranslation("Ubicazione")],
  ["drawnBy", markForTranslation("Progettista")],
  ["date", markForTranslation("Data")],
  ["revision", markForTranslation("Revisione")],
  ["drawingNumber", markForTranslation("Numero disegno")],
  ["orderNumber", markForTranslation("Commessa")],
  ["cadFile", markForTranslation("File CAD")],
  ["revisionNote", markForTranslation("Descrizione revisione")],
] as const;

const text = (value: unknown) => (typeof value === "string" ? value : "");

export function ProjectInfoCard({ link }: { link: CloudLink | null }) {
  const project = useProject();
  const block = project.titleBlock;
  const canEdit = project.canEdit;
  const set = (patch: TitleBlock) => project.setTitleBlock(patch);
  const stored = text(block.date);
  const ownFormat = isDateFormatId(block.dateFormat) ? block.dateFormat : "";
  const printed = titleBlockDate(block);
  return (
    <section className="overview-card" data-role="project-info">
      <h3>{translate("Info progetto")}</h3>
      <p className="overview-muted">{translate("Dati del cartiglio usati nelle stampe/export.")}</p>
      <fieldset className="overview-fieldset" disabled={!canEdit}>
        <div className="overview-logos">
          <LogoField label={translate("Logo")} role="logo" dataUrl={block.logoDataUrl} fileId={block.logoFileId} link={link} onStore={(dataUrl, fileId) => set({ logoDataUrl: dataUrl, logoFileId: fileId })} />
          <LogoField
            label={translate("Logo cliente (opzionale)")}
            role="customer-logo"
            dataUrl={block.customerLogoDataUrl}
            fileId={block.customerLogoFileId}
            link={link}
            onStore={(dataUrl, fileId) => set({ customerLogoDataUrl: dataUrl, customerLogoFileId: fileId })}
          />
        </div>
        <div className="overview-form">
          {TEXT_FIELDS.map(([field, label]) => (
            <label key={field} className="overview-field">
              <span>
                {
                  // i18n-marked: the labels of TEXT_FIELDS
                  translate(label)
                }
              </span>
              {field === "date" ? (
                <DateField stored={stored} onCommit={(iso) => set({ date: iso })} />
              ) : (
                <input type="text" data-field={field} value={text(block[field])} onChange={(event) => set({ [field]: event.target.value })} />
              )}
            </label>
          ))}
          <label className="overview-field">
            <span>{translate("Formato data in stampa")}</span>
            <select data-role="date-format" value={ownFormat} onChange={(event) => set({ dateFormat: event.target.value === "" ? null : event.target.value })}>
              <option value="">{translate("Predefinito delle preferenze ({0})", [formatDate(SAMPLE_DATE, preferredDateFormat())])}</option>
              {dateFormatOptions().map((format) => (
                <option key={format.id} value={format.id}>
                  {formatDate(SAMPLE_DATE, format.id)} · {format.label}
                </option>
              ))}
            </select>
          </label>
          <p className="overview-muted" data-role="printed-date">
            {translate("Nel cartiglio:")} <strong>{printed || "—"}</strong>
            {stored !== "" && !parseIsoDate(stored) && ` ${translate("· valore non riconosciuto come data, stampato così com'è: sceglila dal calendario per sostituirlo")}`}
          </p>
          <label className="overview-field overview-field-wide">
            <span>{translate("Note")}</span>
            <textarea rows={3} data-field="notes" value={text(block.notes)} onChange={(event) => set({ notes: event.target.value })} />
          </label>
        </div>
      </fieldset>
    </section>
  );
}

export interface DateFieldProps {
  stored: string;
  onCommit(iso: string): void;
}

/** Free typing; Enter or leaving reads the text, Escape drops it; the calendar stores at once. */
export function DateField({ stored, onCommit }: DateFieldProps) {
  const [typed, setTyped] = useState<string | null>(null);
  const [invalid, setInvalid] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const commit = () => {
    if (typed === null) return;
    const iso = parseTypedDate(typed);
    if (iso === null) {
      setInvalid(true);
      return;
    }
    setTyped(null);
    setInvalid(false);
    if (iso !== stored) onCommit(iso);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") commit();
    if (event.key === "Escape") {
      setTyped(null);
      setInvalid(false);
    }
  };
  return (
    <span className="overview-date">
      <input
        type="text"
        data-field="date"
        aria-invalid={invalid || undefined}
        className={invalid ? "is-invalid" : undefined}
        placeholder={translateInContext("date-field", "gg/mm/aaaa")}
        value={typed ?? dateInputDisplay(stored)}
        onChange={(event) => setTyped(event.target.value)}
        onBlur={commit}
        onKeyDown={onKeyDown}
      />
      <button type="button" title={translate("Scegli dal calendario")} onClick={() => picker.current?.showPicker?.()}>
        📅
      </button>
      <input
        ref={picker}
        type="date"
        className="overview-date-picker"
        tabIndex={-1}
        aria-hidden="true"
        value={parseIsoDate(stored) ? stored : ""}
        onChange={(event) => {
          setTyped(null);
          setInvalid(false);
          if (event.target.value !== "" && event.target.value !== stored) onCommit(event.target.value);
        }}
      />
    </span>
  );
}

interface LogoFieldProps {
  label: string;
  role: string;
  dataUrl: string | null | undefined;
  fileId: string | null | undefined;
  link: CloudLink | null;
  onStore(dataUrl: string | null, fileId: string | null): void;
}

function LogoField({ label, role, dataUrl, fileId, link, onStore }: LogoFieldProps) {
  const logo = useLogo(dataUrl, fileId);
  const [busy, setBusy] = useState(false);
  const upload = async () => {
    const file = await pickFiles({ accept: "image/png,image/jpeg", extensions: ["png", "jpg", "jpeg"] });
    if (!file) return;
    setBusy(true);
    try {
      // A cloud project keeps the logo in the file service; a local one, or a failed upload, inline.
      const stored = await storeProjectLogo(file, { cloudProjectId: link?.cloudProjectId ?? null, syncStatus: getSyncState().status });
      onStore(stored.dataUrl, stored.fileId);
    } catch (error) {
      console.warn("[overview] logo could not be read", error);
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="overview-logo" data-role={role} data-logo-state={logo.state}>
      <span>{label}</span>
      <span className="overview-logo-box">
        {logo.url ? <img src={logo.url} alt="" /> : logo.state === "unavailable" ? translate("Non disponibile offline") : logo.state === "none" ? translate("Nessuno") : "…"}
      </span>
      <button type="button" disabled={busy} onClick={() => void upload()}>
        {busy ? translate("Caricamento...") : translate("Carica logo")}
      </button>
      {Boolean(dataUrl || fileId) && (
        <button type="button" onClick={() => onStore(null, null)}>
          {translate("Rimuovi logo")}
        </button>
      )}
    </div>
  );
}
