// The library tab: the library list over built-in, catalogue and custom types; a card drags onto
// the canvas, "+" adds the type to the project, a click shows it in the properties panel; a type with
// a product photo shows its thumbnail.
import { useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { translate, translatePlural } from "../../i18n";
import { filterChoices, libraryGroups, libraryTypes, PAGE_SIZE, pageOfGroups, signalTypesOf } from "../../library/libraryList";
import type { DeviceType } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useZones } from "../../stores/hooks";
import { DEVICE_TYPE_MIME } from "../Canvas/SchematicCanvas";
import { useNotice } from "../ConfirmProvider";
import { addLibraryTypeToProject } from "../library/addLibraryType";
import { LibraryThumbnail } from "../library/LibraryThumbnail";
import { useLibraryVersion, usePortTypes } from "../useLibrary";

export function LibraryTab() {
  const project = useProject();
  const zones = useZones();
  const notice = useNotice();
  const version = useLibraryVersion();
  const signalTypes = usePortTypes();
  const types = useMemo(() => (version >= 0 ? libraryTypes() : []), [version]);
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState("");
  const [manufacturer, setManufacturer] = useState("");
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

  const add = (type: DeviceType) => {
    if (!addLibraryTypeToProject(project, zones, type.id).ok) {
      void notice(translate("Impossibile aggiungere il kit: la definizione dei componenti non è valida. Apri il tipo in libreria per vedere il dettaglio."), translate("OK"));
    }
  };
  const dragStart = (event: DragEvent, type: DeviceType) => {
    event.dataTransfer.setData(DEVICE_TYPE_MIME, type.id);
    event.dataTransfer.effectAllowed = "copy";
  };
  const filtered = category !== "" || manufacturer !== "";
  const empty = filtered
    ? search.trim() !== ""
      ? translate('Nessun dispositivo trovato per "{0}" con i filtri selezionati.', [search.trim()])
      : translate("Nessun dispositivo trovato con i filtri selezionati.")
    : search.trim() !== ""
      ? translate('Nessun dispositivo trovato per "{0}".', [search.trim()])
      : translate("Nessun dispositivo trovato.");
  const selectedType = project.selection?.kind === "libraryType" ? project.selection.id : null;

  return (
    <div className="library-list" data-role="library-list">
      <input type="search" className="library-search" placeholder={translate("Cerca dispositivo...")} aria-label={translate("Cerca dispositivo...")} value={search} onChange={(event) => setSearch(event.target.value)} />
      <div className="library-filters">
        <select aria-label={translate("Tutte le categorie")} value={category} onChange={(event) => setCategory(event.target.value)}>
          <option value="">{translate("Tutte le categorie")}</option>
          {choices.categories.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {entry.title}
            </option>
          ))}
        </select>
        <select aria-label={translate("Tutte le marche")} value={manufacturer} onChange={(event) => setManufacturer(event.target.value)}>
          <option value="">{translate("Tutte le marche")}</option>
          {choices.manufacturers.map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
        </select>
      </div>
      {page.groups.length === 0 && <p className="library-empty">{empty}</p>}
      {page.groups.map((group) => (
        <section key={group.category} className="library-group">
          <h3>{group.title}</h3>
          {group.types.map((type) => {
            const ports = Array.isArray(type.ports) ? type.ports.length : 0;
            return (
              <div
                key={type.id}
                className={`library-card${selectedType === type.id ? " is-selected" : ""}`}
                data-library-type={type.id}
                draggable
                role="button"
                tabIndex={0}
                title={translate("Clicca per vederlo nel pannello proprietà, trascina per aggiungere al canvas")}
                onDragStart={(event) => dragStart(event, type)}
                onClick={() => project.select({ kind: "libraryType", id: type.id })}
                onKeyDown={(event) => {
                  if (event.key === "Enter" || event.key === " ") {
                    event.preventDefault();
                    project.select({ kind: "libraryType", id: type.id });
                  }
                }}
              >
                <div className="library-card-head">
                  <span className="library-card-swatch" style={{ background: type.color ?? "#334155" }} />
                  <span className="library-card-name">{type.name}</span>
                  <LibraryThumbnail images={type.images} size={28} />
                  <button
                    type="button"
                    className="library-card-add"
                    title={translate("Aggiungi al progetto")}
                    aria-label={translate("Aggiungi al progetto")}
                    onClick={(event) => {
                      event.stopPropagation();
                      add(type);
                    }}
                  >
                    +
                  </button>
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
          <button type="button" className="library-more" onClick={more}>
            {translate("Mostra altri ({0})", [page.hidden])}
          </button>
        </>
      )}
    </div>
  );
}
