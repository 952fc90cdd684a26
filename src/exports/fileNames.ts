// The names of exported files, from the title block's project name. Every name turns each run of
// \ / : * ? " < > | into one hyphen: the desktop save dialog keeps only what follows the last
// slash, and Windows refuses the others.
import { translate } from "../i18n";

const FORBIDDEN = /[\\/:*?"<>|]+/g;

export const safeFileName = (name: string) => name.replace(FORBIDDEN, "-");

/** Every run of white space as one hyphen. */
export const hyphenated = (text: string) => text.trim().replace(/\s+/g, "-");

const base = (projectName: string | null | undefined, fallback: string) => (typeof projectName === "string" ? projectName.trim() : "") || fallback;

export type ExportItem =
  | { kind: "current" }
  | { kind: "allRacks" }
  | { kind: "rackZone"; zone: string }
  | { kind: "rack"; name: string }
  | { kind: "allPanels" }
  | { kind: "panelZone"; zone: string }
  | { kind: "panel"; name: string }
  | { kind: "allSwitches" }
  | { kind: "currentSwitch" }
  | { kind: "switchZone"; zone: string }
  | { kind: "switch"; label: string }
  | { kind: "allZones" }
  | { kind: "chosenZones" }
  | { kind: "printArea"; name: string }
  | { kind: "floorPlans" }
  | { kind: "multiSheet"; view: "schematic" | "deviceLayout" | "rack" }
  | { kind: "cableCsv"; zoneFilterLabel: string | null }
  | { kind: "rackBom" }
  | { kind: "networkSchedule"; extension: "csv" | "xlsx" }
  | { kind: "schematicDxf"; zoneFilterLabel: string | null }
  | { kind: "rackDxf" }
  | { kind: "frontPanelDxf" }
  | { kind: "fullProjectPdf" }
  | { kind: "fullProjectDxf" }
  | { kind: "projectBackup" }
  | { kind: "projectJson" };

const MULTI_SHEET_FALLBACK = { schematic: "schema", deviceLayout: "device-layout", rack: "rack" } as const;

function rawName(item: ExportItem, p: string | null | undefined): string {
  switch (item.kind) {
    case "current":
      return `${base(p, "schema")}.pdf`;
    case "allRacks":
      return `${base(p, "rack")}_tutti-i-rack.pdf`;
    case "rackZone":
      return `${base(p, "rack")}_zona-${hyphenated(item.zone)}.pdf`;
    case "rack":
      return `${base(p, "rack")}_${hyphenated(item.name)}.pdf`;
    case "allPanels":
      return `${base(p, "quadro")}_tutti-i-quadri.pdf`;
    case "panelZone":
      return `${base(p, "quadro")}_zona-${hyphenated(item.zone)}.pdf`;
    case "panel":
      return `${base(p, "quadro")}_${hyphenated(item.name)}.pdf`;
    case "allSwitches":
      return `${base(p, "front-panel")}_tutti-gli-switch.pdf`;
    case "currentSwitch":
      return `${base(p, "front-panel")}.pdf`;
    case "switchZone":
      return `${base(p, "front-panel")}_zona-${hyphenated(item.zone)}.pdf`;
    case "switch":
      return `${base(p, "front-panel")}_${item.label.trim()}.pdf`;
    case "allZones":
      return `${base(p, "schema")}_tutte-le-zone.pdf`;
    case "chosenZones":
      return `${base(p, "schema")}_zone-selezionate.pdf`;
    case "printArea":
      return `${base(p, "schema")}_${item.name.trim()}.pdf`;
    case "floorPlans":
      return `${base(p, "device-layout")}_piani-e-zone.pdf`;
    case "multiSheet":
      return `${hyphenated(base(p, MULTI_SHEET_FALLBACK[item.view]))}_multi-foglio.pdf`;
    case "cableCsv":
      return `${hyphenated([base(p, "schema"), "cavi", item.zoneFilterLabel ?? ""].filter((part) => part.trim() !== "").join("_"))}.csv`;
    case "rackBom":
      return `${base(p, "rack")}_distinta-materiali.csv`;
    case "networkSchedule":
      return `${hyphenated(base(p, "progetto"))}_network-schedule.${item.extension}`;
    case "schematicDxf":
      return `${[base(p, "schema"), item.zoneFilterLabel ?? ""].filter((part) => part.trim() !== "").join("_")}.dxf`;
    case "rackDxf":
      return `${base(p, "rack")}.dxf`;
    case "frontPanelDxf":
      return `${base(p, "front-panel")}.dxf`;
    case "fullProjectPdf":
      return `${base(p, "progetto")}_completo.pdf`;
    case "fullProjectDxf":
      return `${base(p, "progetto")}_completo.dxf`;
    case "projectBackup":
      return `${base(p, "progetto")}.zunta`;
    case "projectJson":
      // An empty name is the word itself; a name of blanks only, the translated one.
      return `${base(p, typeof p === "string" && p !== "" ? translate("progetto") : "progetto")}.json`;
  }
}

/** The file name of one export item for this project name. */
export function exportFileName(item: ExportItem, projectName: string | null | undefined): string {
  return safeFileName(rawName(item, projectName));
}
