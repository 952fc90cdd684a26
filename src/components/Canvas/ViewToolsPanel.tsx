// The schematic's view panel: screen quality, dimmed categories, presentation filters, layers,
// saved views and the navigator. It holds only what is being typed; the canvas owns the state.
import { useState } from "react";
import { translate, translatePlural } from "../../i18n";
import { categoryTitle } from "../../library/categories";
import { LAYER_KEYS, layerLabel, SAVED_VIEWS_LIMIT, type Layers, type SavedView } from "../../schematic/savedViews";
import { activeFacetCount, FACET_KEYS, facetLabel, type FacetKey, type FacetOption, type FacetSelection } from "../../schematic/visualFilters";

export type Quality = "auto" | "full" | "performance";

export interface ViewToolsPanelProps {
  quality: Quality;
  onQuality(quality: Quality): void;
  /** The categories of the devices in view. */
  categories: readonly string[];
  dimmedCategories: readonly string[];
  onDimmedCategories(next: string[]): void;
  options: Readonly<Record<FacetKey, readonly FacetOption[]>>;
  filters: FacetSelection;
  onFilters(next: FacetSelection): void;
  /** Devices in view, and how many of them the filters dim. */
  total: number;
  dimmedByFilters: number;
  layers: Layers;
  onLayers(next: Layers): void;
  /** Null without a project id. */
  savedViews: { list: readonly SavedView[]; onOpen(view: SavedView): void; onDelete(id: string): void; onSave(name: string): void } | null;
  /** Only when the canvas is wide enough for the navigator. */
  navigator?: { shown: boolean; onChange(shown: boolean): void };
}

const QUALITIES: readonly Quality[] = ["auto", "full", "performance"];

function qualityText(quality: Quality): { label: string; hint: string } {
  if (quality === "full") return { label: translate("Completa"), hint: translate("Sempre ogni dettaglio, anche negli schemi grandi") };
  if (quality === "performance") return { label: translate("Prestazioni"), hint: translate("Meno dettagli per restare fluido con molti dispositivi") };
  return { label: translate("Automatica"), hint: translate("Dettagli secondo lo zoom e il numero di dispositivi") };
}

const toggled = (list: readonly string[], value: string) => (list.includes(value) ? list.filter((entry) => entry !== value) : [...list, value]);

export function ViewToolsPanel(props: ViewToolsPanelProps) {
  const { quality, categories, dimmedCategories, options, filters, total, dimmedByFilters, layers, savedViews, navigator } = props;
  const [naming, setNaming] = useState<string | null>(null);
  const shownFacets = FACET_KEYS.filter((key) => options[key].length >= 2 || filters[key].length > 0);
  const active = activeFacetCount(filters);
  const schematicViews = savedViews?.list.filter((view) => view.view === "schematic") ?? [];
  const full = (savedViews?.list.length ?? 0) >= SAVED_VIEWS_LIMIT;
  const save = () => {
    if (naming === null || naming.trim() === "" || !savedViews) return;
    savedViews.onSave(naming.trim());
    setNaming(null);
  };
  return (
    <div className="view-tools-panel" data-role="view-tools-panel">
      <section>
        <h3>{translate("Qualità schermo")}</h3>
        {QUALITIES.map((entry) => {
          const text = qualityText(entry);
          return (
            <label key={entry} title={text.hint}>
              <input type="radio" name="schematic-quality" checked={quality === entry} onChange={() => props.onQuality(entry)} />
              {text.label} <small>{text.hint}</small>
            </label>
          );
        })}
        <p className="view-tools-note">{translate("Solo a schermo: stampa ed export PDF usano sempre il dettaglio completo.")}</p>
      </section>
      <section data-role="view-categories">
        <h3>
          {translate("Categorie dispositivo")}
          {dimmedCategories.length > 0 && (
            <button type="button" onClick={() => props.onDimmedCategories([])}>
              {translate("Tutte")}
            </button>
          )}
        </h3>
        {categories.length === 0 && <p>{translate("Nessun dispositivo nella vista.")}</p>}
        {categories.map((category) => (
          <label key={category}>
            <input type="checkbox" checked={!dimmedCategories.includes(category)} onChange={() => props.onDimmedCategories(toggled(dimmedCategories, category))} />
            {categoryTitle(category)}
          </label>
        ))}
      </section>
      {shownFacets.length > 0 && (
        <section data-role="view-filters" title={translate("Più valori nella stessa voce: uno qualsiasi. Più voci insieme: tutte. I dispositivi esclusi restano nel progetto, solo attenuati.")}>
          <h3>
            {translate("Filtri{0}", [active > 0 ? ` (${active})` : ""])}
            {active > 0 && (
              <button type="button" onClick={() => props.onFilters({ racks: [], manufacturers: [], commissioning: [], issues: [], vlans: [] })}>
                {translate("Cancella filtri")}
              </button>
            )}
          </h3>
          {shownFacets.map((key) => (
            <fieldset key={key} data-facet={key}>
              <legend>{facetLabel(key)}</legend>
              {options[key].map((option) => (
                <label key={option.value}>
                  <input type="checkbox" checked={filters[key].includes(option.value)} onChange={() => props.onFilters({ ...filters, [key]: toggled(filters[key], option.value) })} />
                  {option.label} <small>{option.count}</small>
                </label>
              ))}
            </fieldset>
          ))}
          {active > 0 && (
            <p data-role="filter-count">
              {translate("{0} di {1} in evidenza · {2}", [
                total - dimmedByFilters,
                total,
                translatePlural(dimmedByFilters, "{n} attenuato dal filtro (non eliminato)", "{n} attenuati dal filtro (non eliminati)"),
              ])}
            </p>
          )}
        </section>
      )}
      <section data-role="view-layers">
        <h3>
          {translate("Livelli")}
          {LAYER_KEYS.some((key) => !layers[key]) && (
            <button type="button" onClick={() => props.onLayers({ cables: true, cableLabels: true, portCaptions: true, portNumbers: true, partNumbers: true })}>
              {translate("Tutti")}
            </button>
          )}
        </h3>
        {LAYER_KEYS.map((key) => (
          <label key={key}>
            <input type="checkbox" checked={layers[key]} onChange={() => props.onLayers({ ...layers, [key]: !layers[key] })} />
            {layerLabel(key)}
          </label>
        ))}
      </section>
      <section data-role="saved-views">
        <h3>{translate("Viste salvate")}</h3>
        {!savedViews && <p>{translate("Non disponibili per questo progetto.")}</p>}
        {savedViews && (
          <>
            <ul>
              {schematicViews.map((view) => (
                <li key={view.id}>
                  <button type="button" title={translate("Apri questa vista")} onClick={() => savedViews.onOpen(view)}>
                    {view.name}
                  </button>
                  <button type="button" title={translate("Elimina vista salvata")} aria-label={translate("Elimina vista salvata")} onClick={() => savedViews.onDelete(view.id)}>
                    ×
                  </button>
                </li>
              ))}
            </ul>
            {naming === null ? (
              <button
                type="button"
                disabled={full}
                title={full ? translate("Ci sono già {0} viste salvate: eliminane una per salvarne un'altra.", [SAVED_VIEWS_LIMIT]) : undefined}
                onClick={() => setNaming("")}
              >
                {translate("+ Salva vista corrente")}
              </button>
            ) : (
              <input
                autoFocus
                value={naming}
                aria-label={translate("Nome della vista")}
                placeholder={translate("Nome della vista")}
                onChange={(event) => setNaming(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === "Enter") save();
                  if (event.key === "Escape") setNaming(null);
                }}
              />
            )}
            {full && <p className="view-tools-note">{translate("Ci sono già {0} viste salvate: eliminane una per salvarne un'altra.", [SAVED_VIEWS_LIMIT])}</p>}
          </>
        )}
      </section>
      {navigator && (
        <label>
          <input type="checkbox" checked={navigator.shown} onChange={() => navigator.onChange(!navigator.shown)} />
          {translate("Navigatore (mini-mappa)")}
        </label>
      )}
    </div>
  );
}

/** Shown on the canvas while any visual filter is set: "Mostra tutto" clears them all. */
export function FiltersActiveBadge({ onShowAll }: { onShowAll(): void }) {
  return (
    <div className="schematic-filters-badge" data-role="filters-active">
      <span>{translate("Filtri attivi")}</span>
      <button type="button" onClick={onShowAll}>
        {translate("Mostra tutto")}
      </button>
    </div>
  );
}
