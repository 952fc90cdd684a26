// The library list shared by the sidebar's library tab, the library modal and the library page:
// search, category and brand filters, groups by category, paging by 120, cards, the quick form of
// a new device, and the library backup (export, import by picking or dropping a .json file).
import { useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { translate, translatePlural } from "../../i18n";
import { exportLibraryBackup, importLibraryBackup, unsupportedFileMessage } from "../../library/libraryBackup";
import { filterChoices, libraryGroups, libraryTypes, PAGE_SIZE, pageOfGroups, signalTypesOf } from "../../library/libraryList";
import type { DeviceType } from "../../model/records";
import { errorMessage } from "../../platform/errorMessage";
import { pickFiles } from "../../platform/fileBridge";
import { useConfirm, useNotice } from "../ConfirmProvider";
import { useFileDropZone } from "../useFileDropZone";
import { useLibraryVersion, usePortTypes } from "../useLibrary";
import { pageBackupActions } from "./libraryBackupActions";
import { LibraryThumbnail } from "./LibraryThumbnail";
import { QuickDeviceForm } from "./QuickDeviceForm";
import "../Sidebar/sidebar.css";

export interface LibraryListProps {
  /** A click, Enter or Space on a card. */
  onSelect(type: DeviceType): void;
  /** The "+" of a card; no button without it. */
  onAdd?: (type: DeviceType) => void;
  /** Cards start a drag with these data when given. */
  onDragStart?: (event: DragEvent, type: DeviceType) => void;
  cardTitle?: string;
  selectedId?: string | null;
}

function useBackup() {
  const confirm = useConfirm();
  const notice = useNotice();
  const [busy, setBusy] = useState(false);
  const actions = () =>
    pageBackupActions({
      say: (text) => notice(text, translate("OK")),
      confirm: async (text) => (await confirm(text)) === true,
    });
  const run = async (work: () => Promise<unknown>) => {
    setBusy(true);
    try {
      await work();
    } catch (error) {
      await notice(errorMessage(error), translate("OK"));
    } finally {
      setBusy(false);
    }
  };
  return {
    busy,
    exportBackup: (includeImages: boolean) => run(() => exportLibraryBackup(actions(), includeImages)),
    importFile: (file: File) => run(() => importLibraryBackup(file, actions())),
    refuse: () => void notice(unsupportedFileMessage(), translate("OK")),
  };
}

export function LibraryList({ onSelect, onAdd, onDragStart, cardTitle, selectedId = null }: LibraryListProps) {
  const version = useLibraryVersion();
  const signalTypes = usePortTypes();
  const types = useMemo(() => (version >= 0 ? libraryTypes() : []), [version]);
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState("");
  const [manufacturer, setManufacturer] = useState("");
  const [creating, setCreating] = useState(false);
  const [includeImages, setIncludeImages] = useState(true);
  const backup = useBackup();
  const drop = useFileDropZone({ extensions: ["json"], onFile: (file) => void backup.importFile(file), onReject: backup.refuse, disabled: backup.busy });
  const groups = useMemo(() => libraryGroups(types, { search, category, manufacturer }), [types, search, category, manufacturer]);
  const choices = useMemo(() => filterChoices(types), [types]);
  const [paging, setPaging] = useState({ groups, limit: PAGE_SIZE });
  // Any change of the filtered groups returns to the first page.
  const limit = paging.groups === groups ? paging.limit : PAGE_SIZE;
  const more = () => setPaging({ groups, limit: limit + PAGE_SIZE });
  const page = pageOfGroups(groups, limit);
  const sentinel = useRef<HTMLDivElement>(null);
  const moreRef = useRef(more);
  useEffect(() => {
    moreRef.current = more;
  });
  useEffect(() => {
    const element = sentinel.current;
    if (!element || typeof IntersectionObserver === "undefined") return undefined;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) moreRef.current();
    }, { rootMargin: "600px" });
    observer.observe(element);
    return () => observer.disconnect();
  }, [page.hidden]);

  const filtered = category !== "" || manufacturer !== "";
  const empty = filtered
    ? search.trim() !== ""
      ? translate('Nessun dispositivo trovato per "{0}" con i filtri selezionati.', [search.trim()])
      : translate("Nessun dispositivo trovato con i filtri selezionati.")
    : search.trim() !== ""
      ? translate('Nessun dispositivo trovato per "{0}".', [search.trim()])
      : translate("Nessun dispositivo trovato.");

  return (
    <div className={`library-list${drop.isOver ? " is-drop-target" : ""}`} data-role="library-list" {...drop.dropProps}>
      <input type="search" className="library-search" placeholder={translate("Cerca dispositivo...")} aria-label={translate("Cerca dispositivo...")} value={search} onChange={(event) => setSearch(event.target.value)} />
      <div className="library-filters">
        <select aria-label={translate("Tutte le categorie")} data-role="library-category" value={category} onChange={(event) => setCategory(event.target.value)}>
          <option value="">{translate("Tutte le categorie")}</option>
          {choices.categories.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {entry.title}
            </option>
          ))}
        </select>
        <select aria-label={translate("Tutte le marche")} data-role="library-manufacturer" value={manufacturer} onChange={(event) => setManufacturer(event.target.value)}>
          <option value="">{translate("Tutte le marche")}</option>
          {choices.manufacturers.map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
        </select>
      </div>
      <div className="library-tools">
        <button type="button" data-role="library-new" onClick={() => setCreating(!creating)}>
          {creating ? translate("Annulla") : translate("+ Nuovo dispositivo")}
        </button>
        <button
          type="button"
          data-role="library-export"
          disabled={backup.busy}
          title={translate("Salva un file di backup dei tuoi dispositivi personalizzati e delle modifiche al catalogo — utile prima di cancellare i dati del browser o per portarli su un altro browser/computer")}
          onClick={() => void backup.exportBackup(includeImages)}
        >
          {translate("Esporta backup libreria")}
        </button>
        <button
          type="button"
          data-role="library-import"
          disabled={backup.busy}
          title={translate("Ripristina dispositivi personalizzati e modifiche al catalogo da un file di backup — non tocca nulla di già presente in questo browser")}
          onClick={() =>
            void pickFiles({ accept: "application/json,.json", extensions: ["json"] }).then((file) => {
              if (file) void backup.importFile(file);
            })
          }
        >
          {translate("Importa backup libreria")}
        </button>
        <label className="library-backup-images">
          <input type="checkbox" data-role="library-export-images" checked={includeImages} onChange={(event) => setIncludeImages(event.target.checked)} />
          {translate("Includi le immagini prodotto nel backup")}
        </label>
      </div>
      {creating && (
        <QuickDeviceForm
          onCreated={() => {
            setCreating(false);
          }}
        />
      )}
      {page.groups.length === 0 && <p className="library-empty">{empty}</p>}
      {page.groups.map((group) => (
        <section key={group.category} className="library-group" data-category={group.category}>
          <h3>{group.title}</h3>
          {group.types.map((type) => {
            const ports = Array.isArray(type.ports) ? type.ports.length : 0;
            return (
              <div
                key={type.id}
                className={`library-card${selectedId === type.id ? " is-selected" : ""}`}
                data-library-type={type.id}
                draggable={onDragStart !== undefined}
                role="button"
                tabIndex={0}
                title={cardTitle ?? translate("Clicca per vederlo nel pannello proprietà, trascina per aggiungere al canvas")}
                onDragStart={onDragStart ? (event) => onDragStart(event, type) : undefined}
                onClick={() => onSelect(type)}
                onKeyDown={(event) => {
                  if (event.key === "Enter" || event.key === " ") {
                    event.preventDefault();
                    onSelect(type);
                  }
                }}
              >
                <div className="library-card-head">
                  <span className="library-card-swatch" style={{ background: type.color ?? "#334155" }} />
                  <span className="library-card-name">{type.name}</span>
                  <LibraryThumbnail images={type.images} size={28} />
                  {onAdd && (
                    <button
                      type="button"
                      className="library-card-add"
                      title={translate("Aggiungi al progetto")}
                      aria-label={translate("Aggiungi al progetto")}
                      onClick={(event) => {
                        event.stopPropagation();
                        onAdd(type);
                      }}
                    >
                      +
                    </button>
                  )}
                </div>
                <div className="library-card-meta">
                  {type.partNumber ? `${type.partNumber} · ` : ""}
                  {translatePlural(ports, "{n} porta", "{n} porte")}
                </div>
                <div className="library-card-chips">
                  {signalTypesOf(type).map((id) => {
                    const signal = signalTypes.get(id);
                    return (
                      <span key={id} className="library-chip" style={{ color: signal.color, borderColor: signal.color }}>
                        {signal.connector}
                      </span>
                    );
                  })}
                </div>
              </div>
            );
          })}
        </section>
      ))}
      {page.hidden > 0 && (
        <>
          <div ref={sentinel} className="library-sentinel" />
          <button type="button" className="library-more" data-role="library-more" onClick={more}>
            {translate("Mostra altri ({0})", [page.hidden])}
          </button>
        </>
      )}
    </div>
  );
}
