// The figures panel of a rack: power, heat, outlets, strips and the PoE budget of each supplying
// device. The rows are shared by the screen and the rack sheet.
import { memo } from "react";
import { formatNumber, translate, translatePlural } from "../../i18n";
import type { Rack } from "../../model/catalogRecords";
import type { Connection, Device, RackAccessory } from "../../model/records";
import { rackFigures, roundTo2, type RackFigures as Figures } from "../../utils/rackPower";

export interface FigureRow {
  key: string;
  label: string;
  value: string;
  title?: string;
  warning?: boolean;
  /** Drawn on a tinted band on the sheet (the strips row and the PoE rows). */
  highlighted?: boolean;
}

const watts = (value: number) => `${formatNumber(roundTo2(value))} W`;

export function figureRows(figures: Figures): FigureRow[] {
  const rows: FigureRow[] = [];
  rows.push({ key: "power", label: translate("Potenza totale"), value: watts(figures.totalWatts) });
  rows.push({
    key: "heat",
    label: translate("Carico termico"),
    value: translate("{0} BTU/h", [formatNumber(Math.round(figures.heat.knownBtuPerHour))]),
    title: translate("{0} W noti", [formatNumber(roundTo2(figures.heat.knownWatts))]),
  });
  if (figures.heat.unknownDeviceCount > 0) {
    rows.push({ key: "unknownHeat", label: translatePlural(figures.heat.unknownDeviceCount, "{n} dispositivo senza dato termico", "{n} dispositivi senza dato termico"), value: "", warning: true });
  }
  const { outlets } = figures;
  rows.push({
    key: "outlets",
    label: translate("Prese necessarie"),
    value: String(outlets.outletCount),
    title: translate("Dispositivi alimentati da cavo elettrico proprio, esclusi quelli alimentati via PoE da uno switch di questo rack"),
  });
  if (outlets.capacity !== null) {
    const total = translatePlural(outlets.capacity, "{n} presa in totale", "{n} prese in totale");
    rows.push({
      key: "strips",
      label: translatePlural(outlets.capacity, "Ciabatte ({0}) — {n} presa", "Ciabatte ({0}) — {n} prese", [String(outlets.stripCount)]),
      value: outlets.shortfall !== null && outlets.shortfall > 0 ? translate("mancano {0}", [String(outlets.shortfall)]) : translate("OK"),
      title: translatePlural(outlets.stripCount, "{n} ciabatta posizionata in questo rack, {0}", "{n} ciabatte posizionate in questo rack, {0}", [total]),
      warning: outlets.shortfall !== null && outlets.shortfall > 0,
      highlighted: true,
    });
  } else {
    const perStrip = outlets.outletsPerStrip ?? 8;
    rows.push({
      key: "strips",
      label: translate("Ciabatte ({0}p, stima)", [String(perStrip)]),
      value: String(outlets.stripCount),
      title: translatePlural(perStrip, "Ciabatte da {n} presa ciascuna — nessuna ciabatta ancora posizionata in questo rack, stima", "Ciabatte da {n} prese ciascuna — nessuna ciabatta ancora posizionata in questo rack, stima"),
    });
  }
  for (const budget of figures.poe) {
    rows.push({
      key: `poe:${budget.deviceId}`,
      label: translate("PoE {0}", [budget.label]),
      value: `${formatNumber(roundTo2(budget.usedWatts))}/${formatNumber(roundTo2(budget.supplyWatts))} W`,
      title: translate("Budget PoE — {0}", [budget.label]),
      warning: budget.overBudget,
      highlighted: true,
    });
  }
  return rows;
}

export function RackFigures({ rack, devices, connections, accessories }: { rack: Rack; devices: readonly Device[]; connections: readonly Connection[]; accessories: readonly RackAccessory[] }) {
  return <FigureList rows={figureRows(rackFigures(rack, devices, connections, accessories))} />;
}

export const FigureList = memo(function FigureList({ rows }: { rows: readonly FigureRow[] }) {
  return (
    <dl className="rack-figures" data-role="rack-figures">
      {rows.map((row) => (
        <div key={row.key} className={`rack-figure${row.warning ? " warning" : ""}${row.highlighted ? " highlighted" : ""}`} data-figure={row.key} title={row.title}>
          <dt>{row.label}</dt>
          <dd>{row.value}</dd>
        </div>
      ))}
    </dl>
  );
});
