// Records of the twelve catalog lists. The stores that hold them while a project is open live
// elsewhere; these are only the shapes the document carries.
import { translate } from "../i18n";
import type { AnyRecord, Point } from "./records";

export interface Zone {
  id: string;
  name: string;
  /** The floor's name, empty for none: zones refer to floors by name. */
  floor?: string;
  code?: string;
  cablePrefix?: string;
  cableStartNumber?: number;
  color?: string;
  [key: string]: unknown;
}

export interface Floor {
  id: string;
  name: string;
  code?: string;
  [key: string]: unknown;
}

export interface Rack {
  id: string;
  name: string;
  totalU: number;
  zone?: string;
  [key: string]: unknown;
}

export interface Vlan {
  id: string;
  number: number;
  name: string;
  color: string;
  [key: string]: unknown;
}

export interface DinPanel {
  id: string;
  name: string;
  mounting: string;
  rows: number;
  modulesPerRow: number;
  zone?: string;
  [key: string]: unknown;
}

export type Drawing = AnyRecord;

export interface CableRoute {
  id: string;
  drawingId: string;
  name: string;
  points: Point[];
  fromZone?: string;
  toZone?: string;
  signalTypes?: string[];
  [key: string]: unknown;
}

export interface LayoutZone {
  id: string;
  drawingId: string;
  name: string;
  points: Point[];
  color: string;
  zone?: string;
  floorId?: string | null;
  [key: string]: unknown;
}

export interface LayoutFloor {
  id: string;
  drawingId: string;
  name: string;
  points: Point[];
  color: string;
  floorRefId?: string | null;
  elevationM?: number | null;
  [key: string]: unknown;
}

export interface Junction {
  id: string;
  name: string;
  color: string;
  points: { floorId: string; x: number; y: number }[];
  [key: string]: unknown;
}

/** As stored; the dimensions store normalises it (defaults, a dropped record without `a` or `b`). */
export interface Dimension {
  id: string;
  drawingId: string | null;
  kind: string;
  a?: Point;
  b?: Point;
  offset?: number;
  unit?: string;
  precision?: number;
  text?: string | null;
  [key: string]: unknown;
}

export interface PhysicalCableType {
  id: string;
  label: string;
  code: string;
  [key: string]: unknown;
}

/** Empty for no id, the record's label, else a text naming the unknown id. */
export function physicalCableTypeLabel(list: readonly PhysicalCableType[], id: string | null | undefined): string {
  if (!id) return "";
  const found = list.find((item) => item.id === id);
  if (found) return found.label;
  return translate("Tipo cavo sconosciuto ({0})", [id]);
}
