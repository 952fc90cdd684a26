// The drawing of a device face (front, top or rear): elements in the body's own unit square, the
// automatic placement of ports on a type that has no drawing, and what a drawing says of itself.
import { markForTranslation, translate } from "../i18n";
import { isRecord, type DeviceType, type Point, type Port } from "../model/records";

export type MirrorAxis = "x" | "y";

interface ElementBase {
  id: string;
  mirrorLinkId?: string;
  mirrorAxis?: MirrorAxis;
}

export interface PortElement extends ElementBase {
  kind: "port";
  portId: string;
  /** Centre of the port face. */
  x: number;
  y: number;
}

export interface RectElement extends ElementBase {
  kind: "rect";
  x: number;
  y: number;
  w: number;
  h: number;
  color?: string;
  stroke?: string;
  strokeWidth?: number;
  rx?: number;
}

export interface TriangleElement extends ElementBase {
  kind: "triangle";
  x: number;
  y: number;
  w: number;
  h: number;
  color?: string;
  stroke?: string;
  strokeWidth?: number;
}

export interface CircleElement extends ElementBase {
  kind: "circle";
  x: number;
  y: number;
  r: number;
  color?: string;
  stroke?: string;
  strokeWidth?: number;
}

export interface LedElement extends ElementBase {
  kind: "led";
  x: number;
  y: number;
  /** Radius, as a fraction of the body height. */
  size: number;
  color?: string;
}

export interface TextElement extends ElementBase {
  kind: "text";
  x: number;
  y: number;
  text: string;
  size: number;
  color?: string;
  bgColor?: string;
  bgBorderColor?: string;
  bgBorderWidth?: number;
}

export interface LineElement extends ElementBase {
  kind: "line";
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  color?: string;
  strokeWidth?: number;
}

export interface PolylineElement extends ElementBase {
  kind: "polyline";
  points: Point[];
  closed?: boolean;
  color?: string;
  strokeWidth?: number;
}

export interface VentGrilleElement extends ElementBase {
  kind: "vent-grille";
  x: number;
  y: number;
  w: number;
  h: number;
  rows?: number;
  cols?: number;
  holeRatio?: number;
  stagger?: boolean;
  color?: string;
  stroke?: string;
  strokeWidth?: number;
}

export interface VentSlotsElement extends ElementBase {
  kind: "vent-slots";
  x: number;
  y: number;
  w: number;
  h: number;
  count?: number;
  orientation?: "vertical" | "horizontal";
  slotRatio?: number;
  color?: string;
  stroke?: string;
  strokeWidth?: number;
}

export interface PowerSymbolElement extends ElementBase {
  kind: "power-symbol";
  x: number;
  y: number;
  w: number;
  h: number;
  /** The key face under the symbol; "none" for none. */
  color?: string;
  stroke?: string;
  strokeWidth?: number;
}

export type DrawingElement =
  | PortElement
  | RectElement
  | TriangleElement
  | CircleElement
  | LedElement
  | TextElement
  | LineElement
  | PolylineElement
  | VentGrilleElement
  | VentSlotsElement
  | PowerSymbolElement;

export type DrawingElementKind = DrawingElement["kind"];

export const BOX_KINDS: ReadonlySet<string> = new Set(["rect", "triangle", "vent-grille", "vent-slots", "power-symbol"]);

export interface DrawingBodyStyle {
  fill?: string;
  stroke?: string;
  /** Fraction of the body height. */
  strokeWidth?: number;
  /** Fraction of the body height. */
  rx?: number;
}

export interface DeviceDrawing {
  /** First drawn first. */
  elements: DrawingElement[];
  bodyStyle?: DrawingBodyStyle | null;
  [key: string]: unknown;
}

const KINDS: ReadonlySet<string> = new Set([
  "port",
  "rect",
  "triangle",
  "circle",
  "led",
  "text",
  "line",
  "polyline",
  "vent-grille",
  "vent-slots",
  "power-symbol",
]);

/** The stored value as a drawing: null for none; elements that are not records are dropped. */
export function readDrawing(value: unknown): DeviceDrawing | null {
  if (!isRecord(value)) return null;
  const elements = Array.isArray(value.elements) ? value.elements : [];
  const kept = elements.filter((element): element is DrawingElement => isRecord(element) && typeof element.kind === "string");
  return kept.length === elements.length && Array.isArray(value.elements) ? (value as DeviceDrawing) : { ...value, elements: kept };
}

/** Whether this system knows how to draw an element of that kind. */
export function isKnownElementKind(kind: unknown): kind is DrawingElementKind {
  return typeof kind === "string" && KINDS.has(kind);
}

let elementCounter = 0;

export function newElementId(now: number = Date.now()): string {
  elementCounter += 1;
  return `drawel-${now.toString(36)}-${elementCounter}`;
}

export const AUTO_PORT_PREFIX = "auto-port-";

export function isAutoPortElement(element: { id: string }): boolean {
  return element.id.startsWith(AUTO_PORT_PREFIX);
}

type Defaults = { [K in Exclude<DrawingElementKind, "port">]: Omit<Extract<DrawingElement, { kind: K }>, "id"> };

/** What the drawing editor creates for each kind. */
export const ELEMENT_DEFAULTS: Defaults = {
  rect: { kind: "rect", x: 0.3, y: 0.3, w: 0.3, h: 0.25, color: "#1e293b", stroke: "#64748b", strokeWidth: 0.01, rx: 0 },
  triangle: { kind: "triangle", x: 0.3, y: 0.3, w: 0.2, h: 0.2, color: "#1e293b", stroke: "#64748b", strokeWidth: 0.01 },
  circle: { kind: "circle", x: 0.5, y: 0.5, r: 0.1, color: "#1e293b", stroke: "#64748b", strokeWidth: 0.01 },
  led: { kind: "led", x: 0.5, y: 0.5, size: 0.08, color: "#22c55e" },
  // The text is content of the drawing, stored as written: never translated.
  text: { kind: "text", x: 0.5, y: 0.5, text: "Testo", size: 0.09, color: "#e2e8f0", bgColor: "none", bgBorderColor: "none", bgBorderWidth: 0.01 },
  line: { kind: "line", x1: 0.1, y1: 0.5, x2: 0.9, y2: 0.5, color: "#64748b", strokeWidth: 0.02 },
  polyline: { kind: "polyline", points: [], closed: false, color: "#64748b", strokeWidth: 0.02 },
  "vent-grille": {
    kind: "vent-grille",
    x: 0.35,
    y: 0.2,
    w: 0.3,
    h: 0.6,
    rows: 4,
    cols: 12,
    holeRatio: 0.6,
    stagger: false,
    color: "#0b1120",
    stroke: "#475569",
    strokeWidth: 0.008,
  },
  "vent-slots": {
    kind: "vent-slots",
    x: 0.35,
    y: 0.2,
    w: 0.3,
    h: 0.6,
    count: 8,
    orientation: "vertical",
    slotRatio: 0.45,
    color: "#0b1120",
    stroke: "#475569",
    strokeWidth: 0.008,
  },
  "power-symbol": { kind: "power-symbol", x: 0.48, y: 0.3, w: 0.04, h: 0.4, color: "none", stroke: "#e2e8f0", strokeWidth: 0.008 },
};

/** A new element of a kind with the editor's defaults and a fresh id. */
export function createElement<K extends Exclude<DrawingElementKind, "port">>(kind: K, patch: Partial<Extract<DrawingElement, { kind: K }>> = {}): Extract<DrawingElement, { kind: K }> {
  return { ...structuredClone(ELEMENT_DEFAULTS[kind]), ...patch, id: newElementId() } as Extract<DrawingElement, { kind: K }>;
}

/** LED colours offered by the editor; names are translated when shown. */
export const LED_PRESETS: readonly { name: string; color: string }[] = [
  { name: markForTranslation("Spia verde"), color: "#22c55e" },
  { name: markForTranslation("Spia rossa"), color: "#ef4444" },
  { name: markForTranslation("Spia gialla"), color: "#eab308" },
  { name: markForTranslation("Spia blu"), color: "#3b82f6" },
  { name: markForTranslation("Spia bianca"), color: "#e2e8f0" },
];

export const SYMBOL_PRESETS: readonly { name: string; kind: "vent-grille" | "vent-slots" | "power-symbol" }[] = [
  { name: markForTranslation("Griglia di ventilazione"), kind: "vent-grille" },
  { name: markForTranslation("Feritoie di ventilazione"), kind: "vent-slots" },
  { name: markForTranslation("Tasto accensione"), kind: "power-symbol" },
];

export const RACK_UNIT_MM = 44.45;

/** Millimetres of a type's front: a rack device is 450 wide unless told, its height its units. */
export function physicalBox(type: Pick<DeviceType, "ru" | "physicalWidthMm" | "physicalHeightMm">): { widthMm: number; heightMm: number } {
  const ru = typeof type.ru === "number" && type.ru > 0 ? type.ru : 0;
  if (ru > 0) return { widthMm: type.physicalWidthMm ?? 450, heightMm: ru * RACK_UNIT_MM };
  return { widthMm: type.physicalWidthMm ?? 140, heightMm: type.physicalHeightMm ?? 80 };
}

const GRAPHICS_STATUS: Readonly<Record<string, string>> = {
  legacy: markForTranslation("Legacy"),
  "native-generic": markForTranslation("Zunta — generico"),
  "native-source-based": markForTranslation("Zunta — da fonte ufficiale"),
  "native-verified": markForTranslation("Zunta — verificato"),
};

const ACCURACY: Readonly<Record<string, string>> = {
  generic: markForTranslation("generico"),
  approximate: markForTranslation("approssimativo"),
  accurate: markForTranslation("accurato"),
  verified: markForTranslation("verificato"),
};

function known(table: Readonly<Record<string, string>>, value: string): string {
  // i18n-marked: the texts of GRAPHICS_STATUS and ACCURACY
  return Object.hasOwn(table, value) ? translate(table[value]!) : value;
}

/** The one line that says where a drawing comes from; null when the drawing does not say. */
export function provenanceLine(drawing: unknown): { text: string; legacy: boolean } | null {
  if (!isRecord(drawing) || typeof drawing.graphicsStatus !== "string") return null;
  let text = known(GRAPHICS_STATUS, drawing.graphicsStatus);
  if (typeof drawing.accuracy === "string") text += ` · ${known(ACCURACY, drawing.accuracy)}`;
  if (drawing.layoutBasis === "logical") text += ` ${translate("· disposizione logica, non fisica")}`;
  const source = drawing.source;
  if (isRecord(source) && typeof source.sourceName === "string" && source.sourceName !== "") text += ` · ${source.sourceName}`;
  return { text, legacy: drawing.graphicsStatus === "legacy" };
}

/** Where a port sits on its side of the unit square; a port without a side sits in the middle. */
export function sidePosition(port: Pick<Port, "side" | "offset">): Point {
  switch (port.side) {
    case "left":
      return { x: 0, y: port.offset };
    case "right":
      return { x: 1, y: port.offset };
    case "top":
      return { x: port.offset, y: 0 };
    case "bottom":
      return { x: port.offset, y: 1 };
    default:
      return { x: 0.5, y: 0.5 };
  }
}

const isPowerPort = (port: Port) => port.type === "power";

/** Two rows from 48 ports on (power ports not counted), else one. */
export function portRowsDefault(ports: readonly Port[]): number {
  return ports.filter((port) => !isPowerPort(port)).length >= 48 ? 2 : 1;
}

/** The type's own number of port rows when it is a whole number of at least 1, else the default. */
export function portRowsOf(type: Pick<DeviceType, "portRows" | "ports">): number {
  const rows = type.portRows;
  return typeof rows === "number" && Number.isInteger(rows) && rows >= 1 ? rows : portRowsDefault(Array.isArray(type.ports) ? type.ports : []);
}

export interface PlacedPoint {
  portId: string;
  x: number;
  y: number;
}

const MARGIN = 0.06;
const SPAN = 0.88;
const spread = (index: number, count: number) => (count <= 1 ? 0.5 : MARGIN + (index / (count - 1)) * SPAN);

export interface FrontPanelGroups {
  mainSide: string | null;
  /** The busiest side's ports followed by the right side's (unless that is the busiest). */
  mainPorts: Port[];
  /** The remaining sides in the order top, bottom, left. */
  otherSides: { side: string; ports: Port[] }[];
}

/** The main ports of a front panel and the sides shown below them. */
export function frontPanelGroups(ports: readonly Port[]): FrontPanelGroups {
  const bySide = new Map<string, Port[]>();
  for (const port of ports) {
    const side = typeof port.side === "string" ? port.side : "top";
    let list = bySide.get(side);
    if (!list) bySide.set(side, (list = []));
    list.push(port);
  }
  let main: string | undefined;
  for (const [side, list] of bySide) if (main === undefined || list.length > bySide.get(main)!.length) main = side;
  if (main === undefined) return { mainSide: null, mainPorts: [], otherSides: [] };
  const mainPorts = [...bySide.get(main)!, ...(main === "right" ? [] : (bySide.get("right") ?? []))];
  const otherSides = ["top", "bottom", "left"]
    .filter((side) => side !== main && (bySide.get(side)?.length ?? 0) > 0)
    .map((side) => ({ side, ports: bySide.get(side)! }));
  return { mainSide: main, mainPorts, otherSides };
}

/**
 * Main ports in blocks of numbered columns (ports numbered by their label first, in number
 * order, the others after them in the last block): block → column → ports top to bottom.
 */
export function portBlocks(mainPorts: readonly Port[], rows = 1, perRow = 24): Port[][][] {
  const rowCount = Math.max(1, Math.floor(rows));
  const numberOf = (port: Port) => {
    const label = typeof port.label === "string" ? port.label.trim() : "";
    return /^\d+$/.test(label) ? Number(label) : null;
  };
  const numbered = mainPorts.filter((port) => numberOf(port) !== null).sort((a, b) => numberOf(a)! - numberOf(b)!);
  const rest = mainPorts.filter((port) => numberOf(port) === null);
  const columnsOf = (list: readonly Port[]) => {
    const columns: Port[][] = [];
    for (let i = 0; i < list.length; i += rowCount) columns.push(list.slice(i, i + rowCount));
    return columns;
  };
  const blockSize = rowCount * Math.max(1, Math.floor(perRow));
  const blocks: Port[][][] = [];
  for (let i = 0; i < numbered.length; i += blockSize) blocks.push(columnsOf(numbered.slice(i, i + blockSize)));
  if (blocks.length === 0) blocks.push([]);
  blocks[blocks.length - 1]!.push(...columnsOf(rest));
  return blocks;
}

/**
 * Ports laid out as on a real front panel: the busiest side's ports (with the right side's) in
 * blocks of numbered columns, unnumbered ones after them, the remaining sides on one line below.
 */
export function autoPlacePorts(ports: readonly Port[], rows = 1, perRow = 24): PlacedPoint[] {
  const rowCount = Math.max(1, Math.floor(rows));
  const groups = frontPanelGroups(ports);
  if (groups.mainSide === null) return [];
  const otherPorts = groups.otherSides.flatMap((entry) => entry.ports);
  const blocks = portBlocks(groups.mainPorts, rowCount, perRow);

  const bandEnd = otherPorts.length > 0 ? 0.78 : 0.94;
  const bandHeight = Math.min(bandEnd - MARGIN, 0.5);
  const bandTop = MARGIN + (bandEnd - MARGIN - bandHeight) / 2;
  const placed: PlacedPoint[] = [];
  blocks.forEach((columns, k) => {
    const blockHeight = bandHeight / blocks.length;
    const blockTop = bandTop + k * blockHeight;
    columns.forEach((column, c) => {
      const x = spread(c, columns.length);
      column.forEach((port, r) => {
        const y = rowCount === 1 ? blockTop + blockHeight / 2 : blockTop + (r / (rowCount - 1)) * blockHeight;
        placed.push({ portId: port.id, x, y });
      });
    });
  });
  otherPorts.forEach((port, i) => placed.push({ portId: port.id, x: spread(i, otherPorts.length), y: 0.88 }));
  return placed;
}

/**
 * The elements a face shows: the drawing's own, or, when there is no drawing at all, port elements
 * placed automatically for every port but the power ones. An empty drawing stays empty.
 */
export function effectiveElements(drawing: unknown, ports: readonly Port[], portRows?: number): DrawingElement[] {
  const read = readDrawing(drawing);
  if (read) return read.elements;
  const shown = ports.filter((port) => !isPowerPort(port));
  const rows = portRows !== undefined && Number.isInteger(portRows) && portRows >= 1 ? portRows : portRowsDefault(ports);
  return autoPlacePorts(shown, rows).map(({ portId, x, y }) => ({ id: `${AUTO_PORT_PREFIX}${portId}`, kind: "port", portId, x, y }));
}

/** For each port, the element that places it (the first one), or null. */
export function placedPorts<P extends Port>(elements: readonly DrawingElement[], ports: readonly P[]): { port: P; element: PortElement | null }[] {
  const byPort = new Map<string, PortElement>();
  for (const element of elements) {
    if (element.kind === "port" && !byPort.has(element.portId)) byPort.set(element.portId, element);
  }
  return ports.map((port) => ({ port, element: byPort.get(port.id) ?? null }));
}
