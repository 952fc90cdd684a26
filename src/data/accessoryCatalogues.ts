// The built-in accessory catalogues: what a rack holds besides devices, what a DIN rail holds, and
// the rack's cap styles. Accessory names are stored Italian names, shown unchanged in every
// language; cap style labels and hints are interface text.
import { markForTranslation } from "../i18n";

export interface RackAccessoryType {
  id: string;
  name: string;
  color: string;
  holdsDevices: boolean;
  /** Only for types that hold devices; null means no limit. */
  capacityWidthMm: number | null;
  capacityDepthMm: number | null;
  /** The instance carries its own text and logo. */
  customizable: boolean;
  isPowerStrip: boolean;
  /** A drawing of the type, from its override (the catalogue has none). */
  drawing?: unknown;
  [key: string]: unknown;
}

export interface RackAccessoryCatalogueEntry {
  type: RackAccessoryType;
  /** Heights offered in the rack view's palette. */
  sizesU: readonly number[];
  /** Power strips are offered per outlet count, 1 U each. */
  outletCounts?: readonly number[];
}

const holder = (id: string, name: string, color: string, sizesU: number[], capacity: [number, number] | null = null): RackAccessoryCatalogueEntry => ({
  type: {
    id,
    name,
    color,
    holdsDevices: true,
    capacityWidthMm: capacity?.[0] ?? null,
    capacityDepthMm: capacity?.[1] ?? null,
    customizable: false,
    isPowerStrip: false,
  },
  sizesU,
});

const panel = (id: string, name: string, color: string, sizesU: number[], flags: { customizable?: boolean; isPowerStrip?: boolean } = {}): RackAccessoryCatalogueEntry => ({
  type: {
    id,
    name,
    color,
    holdsDevices: false,
    capacityWidthMm: null,
    capacityDepthMm: null,
    customizable: flags.customizable ?? false,
    isPowerStrip: flags.isPowerStrip ?? false,
  },
  sizesU,
});

export const RACK_ACCESSORY_CATALOGUE: readonly RackAccessoryCatalogueEntry[] = [
  holder("drawer", "Cassetto", "#57534e", [1, 2, 3, 4], [430, 280]),
  holder("shelf", "Supporto / Mensola", "#44403c", [1, 2]),
  holder("bracket-center", "Staffe laterali (centrato)", "#3f3f46", [1, 2]),
  holder("bracket-offset", "Staffa singola (decentrato)", "#3f3f46", [1, 2]),
  holder("bracket-dual", "Staffa doppia (2 device accoppiati)", "#3f3f46", [1, 2]),
  panel("brush-panel", "Spazzola passacavi", "#292524", [1]),
  panel("blank-panel", "Pannello cieco", "#1e293b", [1, 2, 3]),
  panel("blank-panel-custom", "Pannello cieco personalizzato", "#1e293b", [1, 2, 3], { customizable: true }),
  panel("vented-panel", "Pannello ventilato", "#3f3f46", [1, 2]),
  { ...panel("power-strip", "Ciabatta", "#a16207", [1], { isPowerStrip: true }), outletCounts: [6, 7, 8, 10, 12] },
];

export interface DinAccessoryType {
  id: string;
  name: string;
  color: string;
  /** Width in DIN modules. */
  moduleWidth: number;
}

export const DIN_ACCESSORY_TYPES: readonly DinAccessoryType[] = [
  { id: "mcb", name: "Interruttore magnetotermico", color: "#dc2626", moduleWidth: 1 },
  { id: "rcd", name: "Interruttore differenziale", color: "#ea580c", moduleWidth: 2 },
  { id: "rcbo", name: "Magnetotermico differenziale", color: "#f97316", moduleWidth: 2 },
  { id: "contactor", name: "Contattore", color: "#7c3aed", moduleWidth: 2 },
  { id: "timer", name: "Interruttore orario / temporizzatore", color: "#0891b2", moduleWidth: 2 },
  { id: "surge", name: "Scaricatore di sovratensione (SPD)", color: "#65a30d", moduleWidth: 2 },
  { id: "terminal-block", name: "Morsettiera modulare", color: "#57534e", moduleWidth: 1 },
  { id: "modular-socket", name: "Presa modulare", color: "#334155", moduleWidth: 1 },
  { id: "indicator-light", name: "Spia di segnalazione", color: "#16a34a", moduleWidth: 1 },
  { id: "meter", name: "Contatore / analizzatore di energia", color: "#0284c7", moduleWidth: 4 },
  { id: "din-blank", name: "Pannello cieco DIN", color: "#1e293b", moduleWidth: 1 },
];

export type RackCapStyleId = "fisso" | "estrazione" | "ruote" | "sportelli";

export interface RackCapStyle {
  id: RackCapStyleId;
  /** Italian interface text, translated when shown. */
  label: string;
  hint: string;
}

export const RACK_CAP_STYLES: readonly RackCapStyle[] = [
  { id: "fisso", label: markForTranslation("Fisso"), hint: markForTranslation("Base e tappo piani, senza dettagli aggiuntivi.") },
  {
    id: "estrazione",
    label: markForTranslation("A estrazione"),
    hint: markForTranslation("Rack a slitta estraibile da un mobile — base e tappo piani, nessun dettaglio grafico aggiuntivo."),
  },
  { id: "ruote", label: markForTranslation("Con ruote"), hint: markForTranslation("Quattro ruote piastrate sotto la base, per un rack mobile.") },
  {
    id: "sportelli",
    label: markForTranslation("Con sportelli"),
    hint: markForTranslation("Sportello con cerniera e maniglia sulla base, per l'accesso al vano cavi."),
  },
];
